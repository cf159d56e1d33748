#pragma once
// The authorization of one run: the stored token checked, else the
// service's web authorization walked through, and the change of user. The
// legacy sign-in and OAuth 1.0a share the windows; OAuth brings the
// verifier back through a loopback listener or the confirmation's code box.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"
#include "uploader/LoopbackCallback.h"
#include "uploader/OAuthCalls.h"

#include <string>

namespace platform {
class ProcessLauncher;
class UserInterface;
} // namespace platform

namespace tessaport {

enum class BrowserReturn;
class FlowUi;
class TokenStore;

class AuthFlow {
public:
    /// Loads the stored token. Every reference must outlive the flow.
    AuthFlow(const Config& config, TokenStore& store, FlowUi& ui, platform::ProcessLauncher& launcher);

    /// Runs the dialogs until the user starts the upload (true) or the flow
    /// ends (false). On the user-interface thread.
    bool Run();

    /// The run's credentials.
    CAuthInfo& Info() { return info_; }

    /// "OK" of the permission dialog: gets a frob if there is none yet and
    /// opens the authorization page; false (close with Cancel) without frob.
    bool OnPermissionOk();
    /// "OK" of the confirmation: exchanges the frob for a token and keeps
    /// it; on failure tells the user through `over` and returns false.
    bool OnConfirmOk(platform::UserInterface& over);
    /// "OK" of the change-user note: opens the sign-in page.
    void OnSwitchUserLoginOk();

    /// OAuth: "OK" of the permission dialog: starts the loopback listener,
    /// asks for temporary credentials and opens the authorization page;
    /// false (close with Cancel) when the service refused, after saying
    /// why through `over`.
    bool OnPermissionOkOAuth(platform::UserInterface& over);
    /// OAuth: the confirmation's "OK" with the pasted `code`, or with an
    /// empty code once the browser came back: exchanges the verifier for
    /// the access token and keeps it; on failure tells the user through
    /// `over` and returns false.
    bool OnConfirmCodeOk(const std::string& code, platform::UserInterface& over);
    /// OAuth: where the browser's return stands.
    BrowserReturn PollBrowserReturn();

private:
    /// The permission dialog, then the confirmation; true when both said OK.
    bool Authorize();
    /// The stored token is accepted (OAuth: after the one-time exchange of a
    /// legacy token where the service offers it).
    bool CheckStoredToken();

    const Config& config_;
    TokenStore& store_;
    FlowUi& ui_;
    platform::ProcessLauncher& launcher_;
    CAuthInfo info_;
    std::string legacyToken_;        ///< OAuth: a stored token of the legacy sign-in
    TemporaryCredentials temporary_; ///< OAuth: the sign-in in progress
    LoopbackCallback callback_;      ///< OAuth: where the browser comes back
};

} // namespace tessaport
