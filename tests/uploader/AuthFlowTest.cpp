#include "uploader/AuthFlow.h"

#include "UploaderRunFixture.h"
#include "uploader/AuthCalls.h"
#include "uploader/UploaderTexts.h"

#include <gtest/gtest.h>

namespace {

using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

const std::string kSignedIn = "CLoginDlg:Signed in as fake user";

class AuthFlowTest : public UploaderRunFixture {
protected:
    /// A token the service knows, kept in the store as an earlier run would.
    std::string storeValidToken() {
        CAuthInfo info;
        EXPECT_TRUE(RequestFrob(info, config_));
        EXPECT_TRUE(RequestToken(info, config_));
        EXPECT_TRUE(makeStore()->Store(info.token));
        return info.token;
    }

    bool run() {
        auto store = makeStore();
        tessaport::AuthFlow flow(config_, *store, ui_, launcher_);
        const bool authorized = flow.Run();
        info_ = flow.Info();
        return authorized;
    }

    std::optional<std::string> storedToken() const { return makeStore()->Load(); }

    CAuthInfo info_;
};

TEST_F(AuthFlowTest, WithoutStoredTokenThePermissionComesFirstAndTheTokenIsKept) {
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
    EXPECT_EQ(countRequests("flickr.auth.checkToken"), 0u);
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    EXPECT_EQ(countRequests("flickr.auth.getToken"), 1u);
    EXPECT_FALSE(info_.token.empty());
    EXPECT_EQ(info_.userId, "12345678@N00");
    EXPECT_EQ(storedToken(), info_.token);

    // The authorization page, signed, with the configured scheme in front.
    ASSERT_EQ(browserAddresses().size(), 1u);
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
    EXPECT_TRUE(launcher_.launches.empty());
}

struct TokenCheckCase {
    const char* name;
    const char* control; ///< the service's mode while the token is checked
};

class AuthFlowTokenCheckTest : public AuthFlowTest, public ::testing::WithParamInterface<TokenCheckCase> {};

TEST_P(AuthFlowTokenCheckTest, AnyFailedCheckLeadsToThePermissionDialog) {
    storeValidToken();
    ASSERT_TRUE(service_.control(GetParam().control));
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CAuthDlg")
            service_.control("mode=normal");
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn}));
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
    EXPECT_EQ(storedToken(), info_.token);
}

struct EndingCase {
    const char* name;
    const char* dialog;
    const char* answer;
    Strings shown;
    bool tokenKept;
};

class AuthFlowEndingTest : public AuthFlowTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(AuthFlowEndingTest, EndsWithoutUploading) {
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
    EXPECT_TRUE(launcher_.launches.empty());
    EXPECT_TRUE(ui_.messages.messages.empty());
}

TEST_F(AuthFlowTest, FailedExchangeTellsTheUserAndKeepsNoToken) {
    ui_.onShow = [this](const std::string& dialog) {
        if (dialog == "CConfirmAuth")
            service_.control("mode=err");
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth"}));
    ASSERT_EQ(ui_.messages.messages.size(), 1u);
    const auto& message = ui_.messages.messages[0];
    EXPECT_EQ(message.text, tessaport::texts::kNotAllowed);
    EXPECT_EQ(message.caption, "Lumetra Pro - Upload to Flickr");
    EXPECT_EQ(message.icon, platform::MessageIcon::Error);
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(AuthFlowTest, ChangeOfUserForgetsTheTokenAndAuthorizesAgainOnce) {
    storeValidToken();
    std::optional<std::string> storedWhenAskedAgain = "not asked";
    ui_.onShow = [&](const std::string& dialog) {
        if (dialog == "CAuthDlg")
            storedWhenAskedAgain = storedToken();
    };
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
    ui_.answers["CLoginDlg"] = {"changeuser"};
    run();
    EXPECT_EQ(ui_.shown, (Strings{"CAuthDlg", "CConfirmAuth", kSignedIn, "CSwitchUserLogin", "CSwitchUser",
                                  "CAuthDlg", "CConfirmAuth"}));
    EXPECT_EQ(countRequests("flickr.auth.getFrob"), 1u);
    const auto addresses = browserAddresses();
    ASSERT_EQ(addresses.size(), 3u);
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
    EXPECT_EQ(storedToken(), std::nullopt);
}

} // namespace
