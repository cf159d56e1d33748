/*
 * Drives the sign-in of one run through the dialogs of FlowUi. Run first tries the stored token,
 * then Authorize, and then loops over the login window until the user starts, cancels or changes
 * user. The dialogs call back into the On... methods, which do the network calls and open the
 * browser; a false from them means the step failed. The configured mode selects the legacy or the
 * OAuth path, and both leave their credentials in info_.
 */
#include "uploader/AuthFlow.h"

#include "common/OpenInBrowser.h"
#include "platform/ui/UserInterface.h"
#include "uploader/AuthCalls.h"
#include "uploader/FlowUi.h"
#include "uploader/TokenStore.h"
#include "uploader/UploaderTexts.h"

namespace tessaport {

AuthFlow::AuthFlow(const Config& config, TokenStore& store, FlowUi& ui, platform::ProcessLauncher& launcher)
    : config_(config), store_(store), ui_(ui), launcher_(launcher) {
    // In OAuth mode a stored legacy token goes to legacyToken_ instead, where CheckStoredToken
    // picks it up for the exchange.
    if (config_.auth == AuthMode::OAuth)
        LoadStoredAccessToken(info_, legacyToken_, store_);
    else
        LoadStoredToken(info_, store_);
}

bool AuthFlow::OnPermissionOk() {
    if (info_.frob.empty())
        RequestFrob(info_, config_);
    // The frob itself is tested, not the result of RequestFrob, which can be true although the
    // answer held no frob.
    if (info_.frob.empty())
        return false;
    // The page is written without a scheme; handed over bare, a browser or
    // xdg-open would take it for a file name.
    OpenInBrowser(config_.scheme + "://" + AuthorizationPage(info_, config_), launcher_);
    return true;
}

bool AuthFlow::OnConfirmOk(platform::UserInterface& over) {
    if (RequestToken(info_, config_)) {
        // The result is not looked at: if the token cannot be stored, this run still goes on with
        // the one in memory.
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

bool AuthFlow::OnPermissionOkOAuth(platform::UserInterface& over) {
    // Where the loopback cannot be listened on, the service shows the code
    // for the user to paste instead.
    const bool listening = callback_.Start(std::chrono::milliseconds(config_.callbackTimeoutMs));
    // Drops what an earlier attempt left, so a refused request leaves no old credentials behind.
    temporary_ = {};
    // The listener is started first because its address is part of this request; "oob" is OAuth's
    // value for having no callback address.
    const OAuthOutcome outcome = RequestTemporaryCredentials(
        config_, listening ? callback_.Address() : std::string("oob"), temporary_);
    if (!outcome.ok) {
        callback_.Stop();
        over.showMessage(texts::kSignInRefused + outcome.message, texts::kCaption,
                         platform::MessageButtons::Ok, platform::MessageIcon::Error);
        return false;
    }
    // Set before the browser opens, so the listener knows which token to expect by the time the
    // browser can come back.
    callback_.Expect(temporary_.token);
    OpenInBrowser(AuthorizationAddress(config_, temporary_), launcher_);
    return true;
}

BrowserReturn AuthFlow::PollBrowserReturn() {
    // There is no default case, so a compiler can warn when a new state is left out; GaveUp leaves
    // the switch for the last return.
    switch (callback_.Poll()) {
    case LoopbackCallback::State::Waiting:
        return BrowserReturn::Waiting;
    case LoopbackCallback::State::Arrived:
        return BrowserReturn::Arrived;
    case LoopbackCallback::State::GaveUp:
        break;
    }
    return BrowserReturn::GaveUp;
}

bool AuthFlow::OnConfirmCodeOk(const std::string& code, platform::UserInterface& over) {
    // A pasted code wins over whatever the listener received. The verifier is copied out before
    // the listener is stopped.
    const std::string verifier = code.empty() ? callback_.Verifier() : VerifierOf(code);
    callback_.Stop();
    OAuthOutcome outcome;
    // Without a verifier no request is sent, and the message is shown to the user like a refusal
    // by the service.
    if (verifier.empty())
        outcome.message = "no code was given";
    else
        outcome = RequestAccessToken(config_, temporary_, verifier, info_);
    // The temporary credentials are used up either way.
    temporary_ = {};
    if (outcome.ok) {
        StoreAccessToken(info_, store_);
        return true;
    }
    over.showMessage(std::string(texts::kNotAllowed) + "\r\n\r\n" + outcome.message, texts::kCaption,
                     platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return false;
}

// The confirmation is shown only after the permission dialog ended with Ok, since it relies on the
// frob or the temporary credentials obtained there.
bool AuthFlow::Authorize() {
    if (config_.auth == AuthMode::Legacy) {
        if (ui_.ShowAuth([this](platform::UserInterface&) { return OnPermissionOk(); }) != DialogResult::Ok)
            return false;
        return ui_.ShowConfirmAuth([this](platform::UserInterface& over) { return OnConfirmOk(over); }) ==
               DialogResult::Ok;
    }
    if (ui_.ShowAuth([this](platform::UserInterface& over) { return OnPermissionOkOAuth(over); }) !=
        DialogResult::Ok)
        return false;
    const DialogResult confirmed =
        ui_.ShowConfirmAuthCode([this] { return PollBrowserReturn(); },
                                [this](const std::string& code, platform::UserInterface& over) {
                                    return OnConfirmCodeOk(code, over);
                                });
    // Needed for the case where the user cancels, as OnConfirmCodeOk and its own Stop may then
    // never have run.
    callback_.Stop();
    return confirmed == DialogResult::Ok;
}

bool AuthFlow::CheckStoredToken() {
    if (config_.auth == AuthMode::Legacy)
        return CheckToken(info_, config_);
    if (!legacyToken_.empty()) {
        // Moving the token out leaves legacyToken_ empty, so the exchange is tried at most once
        // per flow.
        const std::string legacy = std::exchange(legacyToken_, std::string());
        const OAuthOutcome exchanged = ExchangeLegacyToken(legacy, config_, info_);
        if (exchanged.ok) {
            StoreAccessToken(info_, store_);
        } else {
            // A refusal is final: the user authorizes again. Without an
            // answer the old token is kept for the next run.
            if (exchanged.answered)
                ForgetToken(store_);
            // Makes Run go on to Authorize, whether the service refused or gave no answer.
            return false;
        }
    }
    // Also reached after a successful exchange, so the new access token is checked like a stored
    // one.
    return CheckAccessToken(info_, config_);
}

bool AuthFlow::Run() {
    if (!CheckStoredToken() && !Authorize())
        return false;
    // The first window has logins at 1, so a change of user goes through; the second has it at 2,
    // and asking again ends the flow with false.
    for (int logins = 1;; ++logins) {
        switch (ui_.ShowLogin(info_.userName)) {
        case LoginChoice::StartUpload:
            return true;
        case LoginChoice::Cancel:
            return false;
        case LoginChoice::ChangeUser:
            // Leaves only the switch; the loop goes on with the change of user below.
            break;
        }
        // The user may change once per run.
        if (logins >= 2)
            return false;
        if (ui_.ShowSwitchUserLogin([this] { OnSwitchUserLoginOk(); }) != DialogResult::Ok)
            return false;
        if (ui_.ShowSwitchUser() != DialogResult::Ok)
            return false;
        // Done only after both dialogs ended with Ok, so backing out of either keeps the stored
        // token for the next run.
        ForgetToken(store_);
        if (!Authorize())
            return false;
    }
}

} // namespace tessaport
