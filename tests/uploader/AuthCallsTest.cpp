/*
 * Exercises the legacy sign-in calls against a fake photo service running locally. The calls pass
 * one record along: the frob request fills in the frob, the token request exchanges it for a token
 * and the user's details, and the token check confirms a token obtained earlier. Failed calls must
 * leave the record as it was. Two further groups need no service: one reads prepared XML answers,
 * the other builds the address of the authorization page.
 */
#include "uploader/AuthCalls.h"

#include "FakePhotoService.h"
#include "TempDir.h"
#include "uploader/CXmlDocument.h"
#include "uploader/MakeApiSig.h"
#include "uploader/TokenStore.h"

#include <gtest/gtest.h>

namespace {

using testing_support::FakePhotoService;

class AuthCallsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a service that did not start is
    // reported once instead of through failing requests.
    void SetUp() override { ASSERT_TRUE(service_.running()) << "the fake photo service did not start"; }

    // A frob and a token the service issued.
    CAuthInfo signIn() {
        // The checks are non-fatal because a fatal assertion cannot be used in a function that
        // returns a value.
        CAuthInfo info;
        EXPECT_TRUE(RequestFrob(info, service_.config()));
        EXPECT_TRUE(RequestToken(info, service_.config()));
        return info;
    }

    // Declared before the service, which gets its path, so the folder exists first and is removed
    // after the service is gone.
    testing_support::TempDir store_;
    FakePhotoService service_{store_.str()};
};

TEST_F(AuthCallsTest, FrobThenTokenFillsTheRecord) {
    CAuthInfo info;
    ASSERT_TRUE(RequestFrob(info, service_.config()));
    EXPECT_EQ(info.frob.rfind("72157600000000", 0), 0u) << info.frob;
    ASSERT_TRUE(RequestToken(info, service_.config()));
    EXPECT_FALSE(info.token.empty());
    EXPECT_EQ(info.userId, "12345678@N00");
    EXPECT_EQ(info.userName, "fake user");

    // The recorded request lines show what was really sent. Comparing rfind(text, 0) with 0 tests
    // for a prefix, which fixes the order of the leading parameters while the signature's value
    // stays open.
    const auto requests = service_.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Parameters in the documented order.
    EXPECT_EQ(requests[0].rfind(
                  "GET /services/rest/?api_key=" + std::string(FakePhotoService::kApiKey) + "&api_sig=", 0),
              0u);
    EXPECT_NE(requests[0].find("&method=flickr.auth.getFrob HTTP/1.0"), std::string::npos);
    EXPECT_EQ(requests[1].rfind("GET /services/rest/?method=flickr.auth.getToken&api_key=", 0), 0u);
}

TEST_F(AuthCallsTest, CheckTokenAcceptsAnIssuedTokenOnly) {
    const CAuthInfo issued = signIn();
    // A fresh record with just the token shows that the name and id come from the answer to the
    // check, not from the sign-in.
    CAuthInfo info;
    info.token = issued.token;
    EXPECT_TRUE(CheckToken(info, service_.config()));
    EXPECT_EQ(info.userName, "fake user");
    EXPECT_EQ(info.userId, "12345678@N00");

    CAuthInfo stranger;
    stranger.token = "72157-not-issued";
    EXPECT_FALSE(CheckToken(stranger, service_.config()));
    EXPECT_EQ(stranger.userName, "");
}

TEST_F(AuthCallsTest, EmptyTokenIsCheckedWithoutARequest) {
    CAuthInfo info;
    EXPECT_FALSE(CheckToken(info, service_.config()));
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(AuthCallsTest, WrongSecretIsRefused) {
    auto config = service_.config();
    // The API key stays right, so the refusal comes from the signature, which is computed with the
    // secret.
    config.sharedSecret = "0000000000000000";
    CAuthInfo info;
    EXPECT_FALSE(RequestFrob(info, config));
    EXPECT_EQ(info.frob, "");
}

TEST_F(AuthCallsTest, ServiceFailuresLeaveTheRecordAlone) {
    for (const char* mode : {"mode=err", "mode=status500", "mode=malformed"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(service_.control(mode));
        CAuthInfo info;
        // The preset frob serves twice: the token request has something to send, and an
        // overwritten or cleared field would be noticed.
        info.frob = "72157-frob";
        EXPECT_FALSE(RequestFrob(info, service_.config()));
        EXPECT_FALSE(RequestToken(info, service_.config()));
        EXPECT_EQ(info.frob, "72157-frob");
        EXPECT_EQ(info.token, "");
    }
}

TEST_F(AuthCallsTest, TokenWithQueryCharactersCannotAddParameters) {
    const CAuthInfo issued = signIn();
    CAuthInfo info;
    // Put into the address without escaping, this text would add a second method parameter.
    info.token = issued.token + "&method=flickr.test.echo";
    // Sent as one value, the token is unknown: rejected, not turned into an echo.
    EXPECT_FALSE(CheckToken(info, service_.config()));
}

TEST(ReadAuthAnswerTest, TakesWhatIsThereAndKeepsTheRest) {
    const struct {
        const char* answer;
        const char* token;
        const char* userId;
        const char* userName;
    } cases[] = {
        {"<rsp><auth><token>T</token><user nsid=\"N\" username=\"U\"/></auth></rsp>", "T", "N", "U"},
        {"<rsp><auth><TOKEN>T</TOKEN><USER NSID=\"N\" USERNAME=\"U\"/></auth></rsp>", "T", "N", "U"},
        // The path of the selection is exact; only child and attribute names are not.
        {"<rsp><AUTH><token>T</token></AUTH></rsp>", "old token", "old id", "old name"},
        {"<rsp><auth><token>T</token></auth></rsp>", "T", "old id", "old name"},
        {"<rsp><auth><user nsid=\"N\"/></auth></rsp>", "old token", "N", ""},
        {"<rsp><other/></rsp>", "old token", "old id", "old name"},
        {"<rsp><auth/></rsp>", "old token", "old id", "old name"},
    };
    for (const auto& c : cases) {
        CXmlDocument document;
        ASSERT_TRUE(document.LoadXml(c.answer));
        // The fields are given in the order name, token, user id. The "old" values make a field
        // that was left alone distinguishable from one set to empty: a user element without a
        // username attribute empties the name, while a missing user element keeps both name and
        // id.
        CAuthInfo info{"old name", "old token", "old id", "", ""};
        ReadAuthAnswer(info, document);
        EXPECT_EQ(info.token, c.token) << c.answer;
        EXPECT_EQ(info.userId, c.userId) << c.answer;
        EXPECT_EQ(info.userName, c.userName) << c.answer;
    }
}

TEST(AuthorizationPageTest, IsSignedAndWrittenWithoutScheme) {
    tessaport::Config config;
    config.webHost = "www.example.test";
    config.apiKey = "a1f21ceeaab95adb242958711c60b9f0";
    config.sharedSecret = "f00dfacecafe1234";
    CAuthInfo info;
    info.frob = "72157-frob";
    // The signature depends on the key, the secret, the permission and the frob, so changing one
    // of the inputs above requires a new expected value. The address starts with the host; the
    // caller puts the scheme in front.
    EXPECT_EQ(
        AuthorizationPage(info, config),
        "www.example.test/services/auth/?api_key=a1f21ceeaab95adb242958711c60b9f0&perms=write&frob=72157-frob"
        "&api_sig=6729c335b8c2abc5d699adafce646529");
}

} // namespace
