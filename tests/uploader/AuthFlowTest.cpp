/*
 * Runs the whole sign-in flow with scripted dialogs, a recording browser launcher and the fake
 * photo service. A test prepares the token store, the service's mode and the dialog answers, runs
 * the flow, and then compares the dialogs shown, the requests made, the browser addresses and the
 * token left in the store. The first part covers the legacy sign-in with frob and token, including
 * a change of user. The second covers OAuth, where a browser thread or a pasted code delivers the
 * verifier, and the move from a legacy token to an OAuth one.
 */
#include "uploader/AuthFlow.h"

#include "UploaderRunFixture.h"
#include "uploader/AuthCalls.h"
#include "uploader/StoredToken.h"
#include "uploader/UploaderTexts.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

// The recorded entry is the dialog's name, a colon and the text it showed, so comparing it also
// checks the user name.
const std::string kSignedIn = "CLoginDlg:Signed in as fake user";

class AuthFlowTest : public UploaderRunFixture {
protected:
    /// A token the service knows, kept in the store as an earlier run would.
    std::string storeValidToken() {
        // Two real requests are made here, so the service has to be in its normal mode. Tests that
        // change the mode do so after this call, and request counts include these two.
        CAuthInfo info;
        EXPECT_TRUE(RequestFrob(info, config_));
        EXPECT_TRUE(RequestToken(info, config_));
        EXPECT_TRUE(makeStore()->Store(info.token));
        return info.token;
    }

    bool run() {
        // Each call opens the store and builds the flow anew, like a separate start of the
        // program. The record is copied out because the flow ends with this function.
        auto store = makeStore();
        tessaport::AuthFlow flow(config_, *store, ui_, launcher_);
        const bool authorized = flow.Run();
        info_ = flow.Info();
        return authorized;
    }

    // Reads through a newly opened store, so it sees what was really kept and not what a flow
    // still holds in memory.
    std::optional<std::string> storedToken() const { return makeStore()->Load(); }

    CAuthInfo info_;
};

TEST_F(AuthFlowTest, WithoutStoredTokenThePermissionComesFirstAndTheTokenIsKept) {
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    // With nothing stored there is no token to check, and the flow must not ask the service about
    // an empty one.
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 0u);
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    EXPECT_EQ(countRequests("flickr.auth.getToken"), 1u);
    EXPECT_FALSE(info_.token.empty());
    EXPECT_EQ(info_.userId, "12345678@N00");
    EXPECT_EQ(storedToken(), info_.token);

    // The authorization page, signed, with the configured scheme in front.
    ASSERT_EQ(browserAddresses().size(), 1u);
    // Only the frob is filled in, which shows that the address does not depend on the token or
    // user details the flow has gathered by now.
    CAuthInfo page;
    page.frob = info_.frob;
    EXPECT_EQ(browserAddresses()[0], "http://" + AuthorizationPage(page, config_));
    EXPECT_NE(browserAddresses()[0].find("&frob=" + info_.frob + "&api_sig="), std::string::npos);
}

TEST_F(AuthFlowTest, AcceptedStoredTokenGoesStraightToTheSignedInDialog) {
    const std::string token = storeValidToken();
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, Strings{kSignedIn});
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 1u);
    EXPECT_EQ(info_.token, token);
    // An accepted token needs no permission, so the browser must stay closed.
    EXPECT_TRUE(launcher_.launches.empty());
}

struct TokenCheckCase {
    const char* name;
    // The modes cover a refusal, an HTTP error, an unreadable answer and no full answer, which the
    // flow has to treat alike.
    const char* control; ///< the service's mode while the token is checked
};

class AuthFlowTokenCheckTest : public AuthFlowTest, public ::testing::WithParamInterface<TokenCheckCase> {};

TEST_P(AuthFlowTokenCheckTest, AnyFailedCheckLeadsToThePermissionDialog) {
    storeValidToken();
    ASSERT_TRUE(service_.control(GetParam().control));
    // The service recovers when the permission dialog appears. The check of the stored token has
    // failed by then, while the frob and token requests that follow succeed, so the run can still
    // end signed in.
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CAuthDlg")
            service_.control("mode=normal");
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    // A failed check is not reported to the user; the permission dialog is the only sign of it.
    EXPECT_TRUE(ui_.messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthFlowTokenCheckTest,
                         ::testing::Values(TokenCheckCase{"Rejected", "mode=err"},
                                           TokenCheckCase{"HttpError", "mode=status500"},
                                           TokenCheckCase{"NotXml", "mode=malformed"},
                                           TokenCheckCase{"ConnectionCut", "mode=cut"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFlowTest, UnknownStoredTokenIsReplaced) {
    ASSERT_TRUE(makeStore()->Store("72157-unknown"));
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    EXPECT_NE(storedToken(), "72157-unknown");
    // The line above would also hold for an empty store; this one shows that the new token took
    // the place of the unknown one.
    EXPECT_EQ(storedToken(), info_.token);
}

struct EndingCase {
    const char* name;
    const char* dialog;
    const char* answer;
    Strings shown;
    // True only for the last row: the token is stored after the exchange and before the signed-in
    // dialog is answered, so cancelling that dialog comes too late to prevent it.
    bool tokenKept;
};

class AuthFlowEndingTest : public AuthFlowTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(AuthFlowEndingTest, EndsWithoutUploading) {
    // Scripts an answer for one dialog only; the others keep the default answer that moves the
    // flow forward.
    ui_.answers[GetParam().dialog] = {GetParam().answer};
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown, GetParam().shown);
    EXPECT_EQ(storedToken().has_value(), GetParam().tokenKept);
    EXPECT_TRUE(ui_.messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthFlowEndingTest,
    ::testing::Values(
        EndingCase{"PermissionCancelled", "CAuthDlg", "cancel", {"CAuthDlg"}, false},
        EndingCase{"ConfirmationCancelled", "CConfirmAuth", "cancel", {"CAuthDlg", "CConfirmAuth"}, false},
        EndingCase{
            "SignedInCancelled", "CLoginDlg", "cancel", {"CAuthDlg", "CConfirmAuth", kSignedIn}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFlowTest, FailedFrobRequestClosesThePermissionDialogSilently) {
    ASSERT_TRUE(service_.control("mode=err"));
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown, Strings{"CAuthDlg"});
    // The browser address needs a frob, so without one nothing may be opened.
    EXPECT_TRUE(launcher_.launches.empty());
    EXPECT_TRUE(ui_.messages.messages.empty());
}

TEST_F(AuthFlowTest, FailedExchangeTellsTheUserAndKeepsNoToken) {
    // The failure starts only at the confirmation. The frob request and the browser start before
    // it still succeed, which leaves the exchange for the token as the step that fails.
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CConfirmAuth")
            service_.control("mode=err");
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth"}));
    // Fatal, because the message is indexed next.
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    const auto& message = ui_.messages.messages[0];
    EXPECT_EQ(message.text, tessaport::texts::kNotAllowed);
    EXPECT_EQ(message.caption, "Lumetra Pro - Upload to Flickr");
    EXPECT_EQ(message.icon, platform::MessageIcon::Error);
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(AuthFlowTest, ChangeOfUserForgetsTheTokenAndAuthorizesAgainOnce) {
    storeValidToken();
    // The starting text differs from both possible results, so the check for an empty store below
    // also proves that the permission dialog was reached.
    std::optional<std::string> storedWhenAskedAgain = "not asked";
    ui_.onShow = [&](const std::string& dialog) {
        if (dialog == "CAuthDlg")
            storedWhenAskedAgain = storedToken();
    };
    // One answer is used up each time the dialog shows. The first starts the change of user; the
    // second ends the run, since the flow offers only one further pass.
    ui_.answers["CLoginDlg"] = {"changeuser", "changeuser"};
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown,
              (Strings{kSignedIn, "CSwitchUserLogin", "CSwitchUser", "CAuthDlg", "CConfirmAuth", kSignedIn}));
    EXPECT_EQ(storedWhenAskedAgain, std::nullopt);
    // The sign-in page first, then the authorization page.
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0], config_.signInPage);
    EXPECT_EQ(addresses[1].rfind("http://www.example.test/services/auth/?", 0), 0u);
    // The new token is kept even though the run ended at the second dialog.
    EXPECT_EQ(storedToken(), info_.token);
}

TEST_F(AuthFlowTest, SecondPassReusesTheFrobOfTheFirst) {
    // With one scripted answer the signed-in dialog asks for a change of user just once. The
    // second pass then ends at its exchange, before that dialog can show again.
    ui_.answers["CLoginDlg"] = {"changeuser"};
    run();
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn, "CSwitchUserLogin", "CSwitchUser",
                                  "CAuthDlg", "CConfirmAuth"}));
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 3u);
    // Entry 1 is the sign-in page between the two passes. Entries 0 and 2 are equal because the
    // same frob gives the same parameters and so the same signature.
    EXPECT_EQ(addresses[0], addresses[2]);
    // This service takes a frob once: the second exchange fails as shown to
    // the user, and the next run starts without a stored token.
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    EXPECT_EQ(ui_.messages.messages[0].text, tessaport::texts::kNotAllowed);
    EXPECT_EQ(storedToken(), std::nullopt);
}

struct SwitchEndingCase {
    const char* name;
    const char* dialog;
    Strings shown;
    // Cancelling the note opens nothing, so 0. Once the note is accepted the sign-in page is
    // opened, so cancelling the confirmation after it gives 1.
    std::size_t browserStarts;
};

class AuthFlowSwitchEndingTest : public AuthFlowTest,
                                 public ::testing::WithParamInterface<SwitchEndingCase> {};

TEST_P(AuthFlowSwitchEndingTest, CancelledChangeOfUserKeepsTheToken) {
    const std::string token = storeValidToken();
    ui_.answers["CLoginDlg"] = {"changeuser"};
    ui_.answers[GetParam().dialog] = {"cancel"};
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown, GetParam().shown);
    EXPECT_EQ(launcher_.launches.size(), GetParam().browserStarts);
    // The token is forgotten only after both dialogs of the change are accepted, so a user who
    // backs out stays signed in.
    EXPECT_EQ(storedToken(), token);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthFlowSwitchEndingTest,
    ::testing::Values(
        SwitchEndingCase{"NoteCancelled", "CSwitchUserLogin", {kSignedIn, "CSwitchUserLogin"}, 0},
        SwitchEndingCase{
            "ConfirmationCancelled", "CSwitchUser", {kSignedIn, "CSwitchUserLogin", "CSwitchUser"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFlowTest, PermissionCancelledAfterChangeOfUserLeavesNoStoredToken) {
    storeValidToken();
    ui_.answers["CLoginDlg"] = {"changeuser"};
    ui_.answers["CAuthDlg"] = {"cancel"};
    EXPECT_FALSE(run());
    // The token was removed before the permission dialog came up, and cancelling there does not
    // bring it back.
    EXPECT_EQ(storedToken(), std::nullopt);
}

// The OAuth sign-in: the same windows, the verifier brought back by the
// browser to the loopback listener or pasted into the confirmation.
class AuthFlowOAuthTest : public AuthFlowTest {
protected:
    // Destroying a thread that is still joinable ends the program. A fatal assertion can leave a
    // test before its own join, so the join is repeated here; joinable() is false where it has
    // already happened.
    void TearDown() override {
        if (browser_.joinable())
            browser_.join();
    }

    bool runOAuth() {
        auto store = makeStore();
        // Differs from run() only in the configuration, which selects OAuth.
        tessaport::AuthFlow flow(oauth_, *store, ui_, launcher_);
        const bool authorized = flow.Run();
        info_ = flow.Info();
        return authorized;
    }

    /// The authorization page the flow opened last.
    std::string authorizationAddress() const {
        const auto addresses = browserAddresses();
        return addresses.empty() ? std::string() : addresses.back();
    }

    /// When the confirmation shows, the user allows access in a browser
    /// that follows the service back to the program.
    void browserComesBack() {
        ui_.onShow = [this](const std::string& dialog) {
            if (dialog == "CConfirmAuth")
                browser_ = std::thread([this, address = authorizationAddress()] {
                    browserPage_ = testing_support::Browse(address, true).body;
                });
        };
    }

    /// The address the service sends the browser back to, as a user would
    /// copy it from a browser that could not open it.
    std::string callbackAddress() const {
        // The redirect is not followed; its target is taken from the answer, so the program's
        // listener never hears from this browser.
        return testing_support::Browse(authorizationAddress(), false).location;
    }

    std::optional<tessaport::StoredToken> stored() const {
        const auto text = storedToken();
        // An empty store and a text that does not parse both come out as no token, so tests check
        // for a value before using it.
        return text ? tessaport::StoredToken::Parse(*text) : std::nullopt;
    }

    // The service belongs to the base class and is therefore running when this is initialized.
    // Tests may change this copy without affecting the legacy configuration.
    tessaport::Config oauth_ = service_.oauthConfig();
    std::thread browser_;
    std::string browserPage_;
};

TEST_F(AuthFlowOAuthTest, BrowserBringsTheVerifierBackAndTheTokenIsKeptWithItsSecret) {
    browserComesBack();
    EXPECT_TRUE(runOAuth());
    // The page text is written by the browser thread, so it may be read only after the join.
    browser_.join();
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    EXPECT_NE(browserPage_.find("You can close this page and return to Lumetra Pro."), std::string::npos)
        << browserPage_;
    EXPECT_EQ(info_.userId, "12345678@N00");
    const auto kept = stored();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->mode, tessaport::AuthMode::OAuth);
    EXPECT_EQ(kept->token, info_.token);
    // The secret is needed to sign later requests, so a token kept without it would be of no use
    // to the next run.
    EXPECT_EQ(kept->secret, info_.tokenSecret);
    // The page asks for write access and names the temporary token only.
    const std::string address = authorizationAddress();
    EXPECT_EQ(address.rfind(oauth_.authorizeUrl + "?oauth_token=", 0), 0u) << address;
    EXPECT_NE(address.find("&perms=write"), std::string::npos);
    EXPECT_TRUE(service_.refused().empty());
    EXPECT_TRUE(ui_.messages.messages.empty());
}

struct PasteCase {
    const char* name;
    bool wholeAddress; ///< the address the browser could not open, or only the code
    bool late;         ///< pasted once the listener has given up
};

class AuthFlowOAuthPasteTest : public AuthFlowOAuthTest, public ::testing::WithParamInterface<PasteCase> {};

// Where the browser cannot reach the program, the user pastes the code (or
// the whole address) into the confirmation, before or after the listener
// has given up.
TEST_P(AuthFlowOAuthPasteTest, PastedCodeSignsIn) {
    // A short limit keeps the row that waits for the listener to give up from slowing the tests.
    oauth_.callbackTimeoutMs = 300;
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog != "CConfirmAuth")
            return;
        const std::string address = callbackAddress();
        // 15 is the length of "oauth_verifier=". An address ending in "&oauth_verifier=V" gives
        // "V"; everything to the end is taken, so the verifier has to be the last parameter.
        const std::string pasted =
            GetParam().wholeAddress ? address : address.substr(address.find("oauth_verifier=") + 15);
        // The answer can be scripted only now, because the verifier does not exist until the
        // authorization page has been opened. The prefix tells the scripted dialog whether to
        // paste at once or after the listener has given up.
        ui_.answers["CConfirmAuth"] = {std::string(GetParam().late ? "late:" : "code:") + pasted};
    };
    EXPECT_TRUE(runOAuth());
    const Strings late{"CAuthDlg", "CConfirmAuth", "CConfirmAuth:gave up", kSignedIn};
    const Strings early{"CAuthDlg", "CConfirmAuth", kSignedIn};
    // A late paste shows one more entry, recorded when the listener gives up. The confirmation
    // stays usable after that, so the run still ends signed in.
    EXPECT_EQ(ui_.shown, GetParam().late ? late : early);
    EXPECT_EQ(stored()->token, info_.token);
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthFlowOAuthPasteTest,
                         ::testing::Values(PasteCase{"Code", false, false},
                                           PasteCase{"WholeAddress", true, false},
                                           PasteCase{"CodeAfterTheListenerGaveUp", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFlowOAuthTest, WrongCodeIsRefusedWithTheServicesWordAndNothingIsKept) {
    ui_.answers["CConfirmAuth"] = {"code:not-the-code"};
    EXPECT_FALSE(runOAuth());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth"}));
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    // The service's own word for the problem follows the general text after a blank line.
    EXPECT_EQ(ui_.messages.messages[0].text,
              std::string(tessaport::texts::kNotAllowed) + "\r\n\r\nverifier_invalid");
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(AuthFlowOAuthTest, StoredTokenIsReusedAndARevokedOneLeadsToTheAuthorization) {
    browserComesBack();
    ASSERT_TRUE(runOAuth());
    browser_.join();
    const std::string first = info_.token;

    // The list grows over several runs, so it is emptied to compare the second run alone.
    ui_.shown.clear();
    // No browser may help the second run: it has to succeed with the stored token.
    ui_.onShow = {};
    EXPECT_TRUE(runOAuth());
    EXPECT_EQ(ui_.shown, Strings{kSignedIn});
    EXPECT_EQ(info_.token, first);
    // The first run had no stored token to check, so the single request belongs to the second.
    EXPECT_EQ(countRequests("flickr.test.login"), 1u);

    ASSERT_TRUE(service_.control("mode=revoke"));
    ui_.shown.clear();
    // The earlier thread has been joined, so a new one can take its place; TearDown joins this
    // one.
    browserComesBack();
    EXPECT_TRUE(runOAuth());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    EXPECT_NE(info_.token, first);
    EXPECT_EQ(stored()->token, info_.token);
    // Refusals are recorded as the path, a tab and the problem. The last one is the check of the
    // revoked token, which shows that the new sign-in after it was not refused.
    EXPECT_EQ(service_.refused().back(), "/services/rest/\ttoken_rejected");
}

TEST_F(AuthFlowOAuthTest, WrongSignatureIsRefusedAndTheUserIsTold) {
    oauth_.sharedSecret = "0000000000000000";
    EXPECT_FALSE(runOAuth());
    EXPECT_EQ(ui_.shown, Strings{"CAuthDlg"});
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    EXPECT_EQ(ui_.messages.messages[0].text, "Flickr did not start the sign-in:\r\nsignature_invalid");
    // The very first signed request is refused, so there is no temporary token and no address for
    // the browser to open.
    EXPECT_EQ(service_.refused(), Strings{"/services/oauth/request_token\tsignature_invalid"});
    EXPECT_TRUE(launcher_.launches.empty());
}

struct ExchangeCase {
    const char* name;
    const char* control;
    Strings shown;
};

class AuthFlowOAuthExchangeTest : public AuthFlowOAuthTest,
                                  public ::testing::WithParamInterface<ExchangeCase> {};

// A token of the legacy sign-in is exchanged once where the service offers
// that; else the user authorizes again and the legacy token goes.
TEST_P(AuthFlowOAuthExchangeTest, LegacyTokenIsExchangedOrReplaced) {
    // Stored as the bare token of the legacy sign-in, before the mode changes, since obtaining it
    // needs the service.
    storeValidToken();
    ASSERT_TRUE(service_.control(GetParam().control));
    // Installed for both rows. Where the exchange is offered, the confirmation does not show and
    // no thread is started.
    browserComesBack();
    EXPECT_TRUE(runOAuth());
    EXPECT_EQ(ui_.shown, GetParam().shown);
    // Exactly one attempt in both rows: a refused exchange is not tried again.
    EXPECT_EQ(countRequests("flickr.auth.oauth.getAccessToken"), 1u);
    const auto kept = stored();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->mode, tessaport::AuthMode::OAuth);
    EXPECT_EQ(kept->token, info_.token);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthFlowOAuthExchangeTest,
    ::testing::Values(ExchangeCase{"Offered", "mode=normal", {kSignedIn}},
                      ExchangeCase{"NotOffered", "mode=noexchange", {"CAuthDlg", "CConfirmAuth", kSignedIn}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthFlowOAuthTest, ExchangeWithoutAnAnswerKeepsTheLegacyTokenForTheNextRun) {
    const std::string legacy = storeValidToken();
    ASSERT_TRUE(service_.control("mode=cut"));
    // Without an answer the flow goes on to the permission dialog, and cancelling there ends the
    // run before a new token could replace the old one.
    ui_.answers["CAuthDlg"] = {"cancel"};
    EXPECT_FALSE(runOAuth());
    // A lost connection says nothing about the token, unlike a refusal, so the legacy text must
    // remain unchanged and can be exchanged later.
    EXPECT_EQ(storedToken(), legacy);
}

} // namespace
