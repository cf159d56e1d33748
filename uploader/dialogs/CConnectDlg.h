#pragma once
// The small window shown while tessaport checks that the photo service
// answers. It stays at least two seconds, so the user sees what happens.

#include "uploader/dialogs/UploaderDialog.h"

#include <QBasicTimer>
#include <functional>
#include <memory>

namespace Ui {
class CConnectDlg;
}

class CConnectDlg : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// Time from opening until the text changes and the wait begins.
    static constexpr int kTimerDelayMs = 500;
    /// Wait after that before the check runs.
    static constexpr int kWaitMs = 1500;

    /// Runs `testConnection` on the user-interface thread once the wait is
    /// over, then closes.
    explicit CConnectDlg(std::function<bool()> testConnection, QWidget* parent = nullptr);
    ~CConnectDlg() override;

    /// True only when the check ran and the service answered.
    bool Connected() const { return connected_; }
    /// Escape closes the window (not connected) only before the timer fired.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    std::unique_ptr<Ui::CConnectDlg> form_;
    std::function<bool()> testConnection_;
    QBasicTimer timer_;
    QBasicTimer wait_;
    bool fired_ = false;
    bool connected_ = false;
};
