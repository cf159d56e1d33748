#pragma once
// Test double for the dialogs of tessaport: records which dialog was shown
// with what, and answers from a script. A dialog's own "OK" logic runs as it
// would in the real window; the upload window runs the real worker on a
// thread of its own and records what it showed.

#include "platform/ui/ScriptedUserInterface.h"
#include "uploader/FitInBox.h"
#include "uploader/FlowUi.h"
#include "uploader/UploadWindowPort.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class ScriptedFlowUi final : public tessaport::FlowUi {
public:
    /// What the upload window was told, in order, as "text:...", "thumb:WxH",
    /// "nothumb", "range:a-b", "close:ok"/"close:cancel" ("pos" and
    /// "completed" are kept apart).
    struct UploadRecord {
        std::vector<std::string> events;
        std::vector<std::string> completedTexts;
        std::vector<int> positions;
    };

    bool ShowConnect(const std::function<bool()>& testConnection) override;
    void ShowLoginFailed() override;
    tessaport::DialogResult ShowAuth(const std::function<bool(platform::UserInterface&)>& onOk) override;
    tessaport::DialogResult
    ShowConfirmAuth(const std::function<bool(platform::UserInterface&)>& onOk) override;
    tessaport::DialogResult ShowConfirmAuthCode(
        const std::function<tessaport::BrowserReturn()>& poll,
        const std::function<bool(const std::string&, platform::UserInterface&)>& onOk) override;
    tessaport::LoginChoice ShowLogin(const std::string& userName) override;
    tessaport::DialogResult ShowSwitchUserLogin(const std::function<void()>& onOk) override;
    tessaport::DialogResult ShowSwitchUser() override;
    tessaport::DialogResult ShowUpload(CPhotoUploader& engine) override;
    tessaport::ClosingChoice ShowUploadFinish() override;
    tessaport::ClosingChoice ShowUploadError(std::size_t received, std::size_t listed) override;
    platform::UserInterface& Messages() override { return messages; }

    /// Answers per dialog class name ("CAuthDlg", ...), front first: "ok",
    /// "cancel", "changeuser", "go", "escape" (the connection window closed
    /// before its check). Without an answer: the first button. The OAuth
    /// confirmation takes "ok" (wait until the browser is back; Cancel
    /// should it give up), "code:TEXT" (paste TEXT and click OK at once),
    /// "late:TEXT" (wait until the browser's return is given up, then paste
    /// TEXT) and "cancel"; the time waited is at most a minute.
    std::map<std::string, std::deque<std::string>> answers;
    /// Runs when a dialog opens, before it is answered (e.g. to change the
    /// fake service's behaviour).
    std::function<void(const std::string& dialog)> onShow;
    /// Runs on the worker after each progress position of the upload window.
    std::function<void(CPhotoUploader& engine, int position)> onPosition;
    /// The picture box size handed to the worker.
    tessaport::BoxSize thumbnailBox{110, 94};

    /// Dialogs in the order shown, with their texts: "CLoginDlg:Signed in as x".
    std::vector<std::string> shown;
    UploadRecord upload;
    platform::ScriptedUserInterface messages;

private:
    std::string next(const std::string& dialog, const std::string& fallback);
};

} // namespace testing_support
