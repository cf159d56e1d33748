/*
 * Implements FlowUi with Qt: a Show call blocks until its window has closed and then hands back
 * the outcome, if there is one, so the caller can run the steps in sequence. No dialog is kept
 * between calls; the only state is the message-box object. A QApplication must exist before a
 * window is shown.
 */
#pragma once
// The dialogs of tessaport shown as Qt windows, one modal window at a time.

#include "uploader/FlowUi.h"
#include "uploader/dialogs/DisplayUserInterface.h"

namespace tessaport {

class QtFlowUi final : public FlowUi {
public:
    bool ShowConnect(const std::function<bool()>& testConnection) override;
    void ShowLoginFailed() override;
    DialogResult ShowAuth(const std::function<bool(platform::UserInterface&)>& onOk) override;
    DialogResult ShowConfirmAuth(const std::function<bool(platform::UserInterface&)>& onOk) override;
    DialogResult ShowConfirmAuthCode(
        const std::function<BrowserReturn()>& poll,
        const std::function<bool(const std::string&, platform::UserInterface&)>& onOk) override;
    LoginChoice ShowLogin(const std::string& userName) override;
    DialogResult ShowSwitchUserLogin(const std::function<void()>& onOk) override;
    DialogResult ShowSwitchUser() override;
    DialogResult ShowUpload(CPhotoUploader& engine) override;
    ClosingChoice ShowUploadFinish() override;
    ClosingChoice ShowUploadError(std::size_t received, std::size_t listed) override;
    // The reference points into this object and must not be used after it is gone.
    platform::UserInterface& Messages() override { return messages_; }

private:
    // Built without a parent, so its boxes have no owner window.
    DisplayUserInterface messages_;
};

} // namespace tessaport
