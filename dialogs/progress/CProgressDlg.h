#pragma once
// The batch window: holds one job, appears, then runs the job's operation
// over every picture while its bar advances and its text names the picture
// being worked on, shows the summary and, when the user picks one there,
// starts the next operation over the results. Its Cancel button stops the
// run after the current picture; Escape and the close box do nothing.

#include "engine/BatchCancel.h"
#include "engine/BatchChain.h"
#include "engine/BatchJob.h"
#include "engine/PictureProcessor.h"
#include "engine/ProgressView.h"

#include <QBasicTimer>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class CProgressDlg;
}

class CProgressDlg : public QDialog, private engine::ProgressView {
    Q_OBJECT
public:
    /// Delay between showing the window and starting the run, so the window
    /// is on screen before the first picture.
    static constexpr int kStartDelayMs = 100;

    /// Copies `pictures`; the caller fills the job's options through job()
    /// before exec(). `processor`, `ui` and `chain` (may be null: no
    /// chaining) must outlive the dialog.
    CProgressDlg(const std::vector<std::string>& pictures, engine::OperationKind operation,
                 engine::PictureProcessor& processor, platform::UserInterface& ui, engine::BatchChain* chain,
                 QWidget* parent = nullptr);
    ~CProgressDlg() override;

    engine::BatchJob& job() { return job_; }
    const engine::BatchJob& job() const { return job_; }
    /// True once the run has started.
    bool started() const { return started_; }
    int barValue() const;
    int barMaximum() const;
    /// The text naming the picture being worked on.
    QString currentPictureText() const;
    /// "Cancel": the run stops after the picture being worked on; the rest
    /// are left untouched and counted as not processed.
    void pressCancel();
    bool cancelRequested() const { return cancel_.requested(); }
    void reject() override; // Escape does nothing: only the Cancel button stops a batch

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void begin(int total) override;
    void step() override;
    void working(std::size_t index, const std::string& picture) override;
    void run();
    void showCurrentPicture(const QString& text);

    std::unique_ptr<Ui::CProgressDlg> form_;
    engine::BatchJob job_;
    engine::PictureProcessor& processor_;
    platform::UserInterface& ui_;
    engine::BatchChain* chain_;
    QBasicTimer startTimer_;
    bool started_ = false;
    engine::BatchCancel cancel_;
    QPushButton* cancelButton_ = nullptr;
};
