#include "uploader/AuthFlow.h"

#include "common/OpenInBrowser.h"
#include "platform/ui/UserInterface.h"
#include "uploader/AuthCalls.h"
#include "uploader/FlowUi.h"
#include "uploader/UploaderTexts.h"

namespace tessaport {

AuthFlow::AuthFlow(const Config& config, TokenStore& store, FlowUi& ui, platform::ProcessLauncher& launcher)
    : config_(config), store_(store), ui_(ui), launcher_(launcher) {
    LoadStoredToken(info_, store_);
}

bool AuthFlow::OnPermissionOk() {
    if (info_.frob.empty())
        RequestFrob(info_, config_);
    if (info_.frob.empty())
        return false;
    // The page is written without a scheme; handed over bare, a browser or
    // xdg-open would take it for a file name.
    OpenInBrowser(config_.scheme + "://" + AuthorizationPage(info_, config_), launcher_);
    return true;
}

bool AuthFlow::OnConfirmOk(platform::UserInterface& over) {
    if (RequestToken(info_, config_)) {
        StoreToken(info_, store_);
        return true;
    }
    over.showMessage(texts::kNotAllowed, texts::kCaption, platform::MessageButtons::Ok,
                     platform::MessageIcon::Error);
    return false;
}

void AuthFlow::OnSwitchUserLoginOk() {
    OpenInBrowser(config_.signInPage, launcher_);
}

bool AuthFlow::Authorize() {
    if (ui_.ShowAuth([this] { return OnPermissionOk(); }) != DialogResult::Ok)
        return false;
    return ui_.ShowConfirmAuth([this](platform::UserInterface& over) { return OnConfirmOk(over); }) ==
           DialogResult::Ok;
}

bool AuthFlow::Run() {
    if (!CheckToken(info_, config_) && !Authorize())
        return false;
    for (int logins = 1;; ++logins) {
        switch (ui_.ShowLogin(info_.userName)) {
        case LoginChoice::StartUpload:
            return true;
        case LoginChoice::Cancel:
            return false;
        case LoginChoice::ChangeUser:
            break;
        }
        // The user may change once per run.
        if (logins >= 2)
            return false;
        if (ui_.ShowSwitchUserLogin([this] { OnSwitchUserLoginOk(); }) != DialogResult::Ok)
            return false;
        if (ui_.ShowSwitchUser() != DialogResult::Ok)
            return false;
        ForgetToken(store_);
        if (!Authorize())
            return false;
    }
}

} // namespace tessaport
