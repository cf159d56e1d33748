#pragma once
// The authorization of one run: the stored token checked, else the
// service's web authorization walked through, and the change of user.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"

namespace platform {
class ProcessLauncher;
class UserInterface;
} // namespace platform

namespace tessaport {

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

private:
    /// The permission dialog, then the confirmation; true when both said OK.
    bool Authorize();

    const Config& config_;
    TokenStore& store_;
    FlowUi& ui_;
    platform::ProcessLauncher& launcher_;
    CAuthInfo info_;
};

} // namespace tessaport
