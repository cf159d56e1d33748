#pragma once
// The upload window: uploads the engine's files on a worker thread while it
// shows the current picture, its number, the bytes to send, the percentage
// and a bar. Closed by the worker: OK when every file was accepted.

#include "uploader/FitInBox.h"
#include "uploader/dialogs/UploaderDialog.h"

#include <QImage>
#include <memory>
#include <thread>

class CPhotoUploader;

namespace Ui {
class CSkyloftDlg;
}
namespace platform {
class UserInterface;
}
namespace tessaport {
class UploadBridge;
}

class CSkyloftDlg : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// A window over `engine` (credentials set); `ui` asks the cancel
    /// question (null: a message box over this window). Both must outlive
    /// the window.
    explicit CSkyloftDlg(CPhotoUploader& engine, platform::UserInterface* ui = nullptr,
                         QWidget* parent = nullptr);
    /// Stops and joins a worker that still runs.
    ~CSkyloftDlg() override;

    /// The client size of the picture box: the size of every thumbnail.
    tessaport::BoxSize ThumbnailBox() const;
    /// True from the start of the worker until the user confirms a cancel.
    bool HasWorker() const { return workerSet_; }
    /// True while the worker thread has not been joined.
    bool WorkerRunning() const { return worker_.joinable(); }

    QString UploadingText() const;
    QString TotalText() const;
    QString CompletedText() const;
    int BarValue() const;
    int BarMaximum() const;
    QImage Thumbnail() const;

    /// Escape and the close box ask the cancel question; they never close
    /// the window themselves.
    void reject() override;
    /// "Cancel": while the worker runs, holds it and asks whether to stop.
    void PressCancel();

signals:
    /// The picture box has just been given `thumbnail` (null: none).
    void ThumbnailShown(const QImage& thumbnail);
    /// The "Uploading image file" text has just become `text`.
    void UploadingTextShown(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Enter does nothing: there is no default button to press.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartWorker();
    void Finish(bool ok);
    void StopWorker();

    std::unique_ptr<Ui::CSkyloftDlg> form_;
    CPhotoUploader& engine_;
    std::unique_ptr<platform::UserInterface> ownUi_;
    platform::UserInterface& ui_;
    std::unique_ptr<tessaport::UploadBridge> bridge_;
    std::thread worker_;
    bool workerSet_ = false;
    bool started_ = false;
    bool asking_ = false;
    int pendingClose_ = -1; ///< a close the worker asked for while the question was open
};
