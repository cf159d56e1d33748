#pragma once
// The dialogs of tessaport as the flow sees them. The Qt implementation
// shows the real windows; tests answer with a scripted double.

#include <cstddef>
#include <functional>
#include <string>

class CPhotoUploader;

namespace platform {
class UserInterface;
}

namespace tessaport {

/// How a dialog was closed.
enum class DialogResult { Ok, Cancel };
/// How the signed-in dialog was closed.
enum class LoginChoice { StartUpload, Cancel, ChangeUser };
/// Which button closed the finish or lost-connection dialog.
enum class ClosingChoice { GoToFlickr, Ok };
/// How the browser's return after the user's authorization stands.
enum class BrowserReturn {
    Waiting, ///< not back yet
    Arrived, ///< back with the verifier
    GaveUp,  ///< no longer awaited: only the code box is left
};

class FlowUi {
public:
    virtual ~FlowUi() = default;

    /// CConnectDlg: runs `testConnection` while it shows; true when that
    /// ran and returned true.
    virtual bool ShowConnect(const std::function<bool()>& testConnection) = 0;
    /// CLoginFailedDlg.
    virtual void ShowLoginFailed() = 0;
    /// CAuthDlg: "OK" runs `onOk` with message boxes over the dialog; it
    /// decides whether the dialog closes with OK.
    virtual DialogResult ShowAuth(const std::function<bool(platform::UserInterface&)>& onOk) = 0;
    /// CConfirmAuth: "OK" runs `onOk` with message boxes over the dialog.
    virtual DialogResult ShowConfirmAuth(const std::function<bool(platform::UserInterface&)>& onOk) = 0;
    /// CConfirmAuth with the code box of the OAuth sign-in. `poll` is asked
    /// a few times a second; once it says Arrived the window runs `onOk`
    /// with an empty code, as if OK had been clicked. "OK" (usable once a
    /// code is typed in) runs `onOk` with that code and message boxes over
    /// the dialog: true closes with OK, false with Cancel.
    virtual DialogResult ShowConfirmAuthCode(
        const std::function<BrowserReturn()>& poll,
        const std::function<bool(const std::string& code, platform::UserInterface&)>& onOk) = 0;
    /// CLoginDlg for `userName`.
    virtual LoginChoice ShowLogin(const std::string& userName) = 0;
    /// CSwitchUserLogin: "OK" runs `onOk`, then closes with OK.
    virtual DialogResult ShowSwitchUserLogin(const std::function<void()>& onOk) = 0;
    /// CSwitchUser.
    virtual DialogResult ShowSwitchUser() = 0;
    /// CSkyloftDlg: uploads `engine`'s files on a worker; OK when every file
    /// was accepted. The worker has ended when this returns.
    virtual DialogResult ShowUpload(CPhotoUploader& engine) = 0;
    /// CUploadFinish.
    virtual ClosingChoice ShowUploadFinish() = 0;
    /// CUploadError with the photos received and the files listed.
    virtual ClosingChoice ShowUploadError(std::size_t received, std::size_t listed) = 0;
    /// Message boxes that have no owner window.
    virtual platform::UserInterface& Messages() = 0;
};

} // namespace tessaport
