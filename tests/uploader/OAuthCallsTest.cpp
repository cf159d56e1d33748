/*
 * Runs the OAuth sign-in against the fixture's fake service, from temporary credentials through
 * the user's approval to an access token and signed calls with it. The steps build on each other:
 * the temporary credentials form the address to open, the approval yields a verifier, and the
 * exchange needs both. Failures are judged by the outcome's ok flag, by whether the service
 * answered at all, and by its message. Further tests trade in a legacy token, tell both kinds of
 * token apart in the store, and read a verifier out of pasted text.
 */
#include "uploader/OAuthCalls.h"

#include "UploaderRunFixture.h"
#include "uploader/AuthCalls.h"
#include "uploader/CRestClient.h"
#include "uploader/StoredToken.h"

#include <gtest/gtest.h>

namespace {

using tessaport::OAuthOutcome;
using tessaport::TemporaryCredentials;
using testing_support::Browse;
using testing_support::UploaderRunFixture;

class OAuthCallsTest : public UploaderRunFixture {
protected:
    /// The user allows access; the verifier from the address the service
    /// sends the browser to.
    std::string allow(const TemporaryCredentials& temporary) {
        // The redirect itself is the result wanted here, because the verifier sits in the query of
        // its Location; nothing has to listen on the callback port.
        const auto visit = Browse(tessaport::AuthorizationAddress(oauth_, temporary), false);
        EXPECT_EQ(visit.status, 302);
        // rfind from position 0 is a prefix test. The closing '&' makes sure that the whole token
        // matched and that another parameter follows it.
        EXPECT_EQ(visit.location.rfind("http://127.0.0.1:9/cb?oauth_token=" + temporary.token + "&", 0), 0u)
            << visit.location;
        return tessaport::VerifierOf(visit.location);
    }

    /// A whole sign-in: the access token in `info`.
    void signIn(CAuthInfo& info) {
        TemporaryCredentials temporary;
        ASSERT_TRUE(tessaport::RequestTemporaryCredentials(oauth_, "http://127.0.0.1:9/cb", temporary).ok);
        ASSERT_TRUE(tessaport::RequestAccessToken(oauth_, temporary, allow(temporary), info).ok);
    }

    // The base fixture is constructed before this member, so service_ can already be asked for its
    // configuration. Each test gets a fresh object.
    tessaport::Config oauth_ = service_.oauthConfig();
};

TEST_F(OAuthCallsTest, SignsInAndMakesSignedCalls) {
    TemporaryCredentials temporary;
    const OAuthOutcome first =
        tessaport::RequestTemporaryCredentials(oauth_, "http://127.0.0.1:9/cb", temporary);
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_FALSE(temporary.token.empty());
    EXPECT_FALSE(temporary.secret.empty());
    const std::string address = tessaport::AuthorizationAddress(oauth_, temporary);
    // The address carries the token but not its secret, since it goes through the browser.
    EXPECT_EQ(address, oauth_.authorizeUrl + "?oauth_token=" + temporary.token + "&perms=write");

    CAuthInfo info;
    const OAuthOutcome access = tessaport::RequestAccessToken(oauth_, temporary, allow(temporary), info);
    ASSERT_TRUE(access.ok) << access.message;
    EXPECT_FALSE(info.token.empty());
    EXPECT_FALSE(info.tokenSecret.empty());
    EXPECT_EQ(info.userId, "12345678@N00");
    EXPECT_EQ(info.userName, "fake user");

    // Only the token and its secret are copied, so the user id and name expected below can come
    // from nowhere but the check itself.
    CAuthInfo checked;
    checked.token = info.token;
    checked.tokenSecret = info.tokenSecret;
    EXPECT_TRUE(tessaport::CheckAccessToken(checked, oauth_));
    EXPECT_EQ(checked.userId, "12345678@N00");
    EXPECT_EQ(checked.userName, "fake user");
    // Every request was signed as the service checks it.
    EXPECT_TRUE(service_.refused().empty()) << service_.refused().front();
    // Nothing secret travels: neither secret appears in any request line.
    for (const auto& line : service_.requests()) {
        EXPECT_EQ(line.find(oauth_.sharedSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(info.tokenSecret), std::string::npos) << line;
    }
}

TEST_F(OAuthCallsTest, RefusalsCarryTheServicesWord) {
    TemporaryCredentials temporary;
    ASSERT_TRUE(tessaport::RequestTemporaryCredentials(oauth_, "oob", temporary).ok);
    // With oauth_callback=oob the service shows the code on its page.
    const auto page = Browse(tessaport::AuthorizationAddress(oauth_, temporary), true);
    // Skips the six characters of the opening tag. For "<code>12-34</code>" the start is 6 and the
    // closing tag is at 11, which leaves the five characters "12-34".
    const auto start = page.body.find("<code>") + 6;
    const std::string code = page.body.substr(start, page.body.find("</code>") - start);
    ASSERT_FALSE(code.empty());

    CAuthInfo info;
    // A wrong verifier must not use up the temporary credentials: the same ones succeed below with
    // the right code.
    const OAuthOutcome wrong = tessaport::RequestAccessToken(oauth_, temporary, "not-the-code", info);
    EXPECT_FALSE(wrong.ok);
    // Tells a refusal by the service from a connection that gave no answer.
    EXPECT_TRUE(wrong.answered);
    EXPECT_EQ(wrong.message, "verifier_invalid");
    EXPECT_TRUE(info.token.empty());
    ASSERT_TRUE(tessaport::RequestAccessToken(oauth_, temporary, code, info).ok);
    // Temporary credentials work once.
    CAuthInfo again;
    const OAuthOutcome reused = tessaport::RequestAccessToken(oauth_, temporary, code, again);
    EXPECT_FALSE(reused.ok);
    EXPECT_EQ(reused.message, "token_rejected");

    // A wrong secret makes a wrong signature: refused, and the service says so.
    auto badSecret = oauth_;
    // Changed in a copy, because the checks after this one still need the right secret in oauth_.
    badSecret.sharedSecret = "0000000000000000";
    TemporaryCredentials refused;
    const OAuthOutcome bad = tessaport::RequestTemporaryCredentials(badSecret, "oob", refused);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "signature_invalid");
    EXPECT_TRUE(refused.token.empty());
    ASSERT_FALSE(service_.refused().empty());
    // The service notes a refusal as the request path, a tab and the problem, with the newest
    // entry last.
    EXPECT_EQ(service_.refused().back(), "/services/oauth/request_token\tsignature_invalid");

    // A token the service revoked no longer passes the check.
    ASSERT_TRUE(tessaport::CheckAccessToken(info, oauth_));
    // The same token passed just before, so the failure that follows is due to the revocation and
    // not to a bad token.
    ASSERT_TRUE(service_.control("mode=revoke"));
    EXPECT_FALSE(tessaport::CheckAccessToken(info, oauth_));
    CAuthInfo none;
    EXPECT_FALSE(tessaport::CheckAccessToken(none, oauth_));
}

// One way for the service to misbehave, and what the caller must be told about it.
struct AnswerCase {
    const char* name;
    const char* control;
    bool answered;
    const char* message; ///< the start of it
};

// Joins the sign-in fixture with a parameter, so every case runs against its own freshly set up
// service.
class OAuthCallsAnswerTest : public OAuthCallsTest, public ::testing::WithParamInterface<AnswerCase> {};

// Answers that are not the expected form fail with what the service said,
// never with a crash or an empty message.
TEST_P(OAuthCallsAnswerTest, UnexpectedAnswerIsAnErrorWithTheServicesMessage) {
    // The mode has to be set before the request, which then meets the altered answer.
    ASSERT_TRUE(service_.control(GetParam().control));
    TemporaryCredentials temporary;
    const OAuthOutcome outcome = tessaport::RequestTemporaryCredentials(oauth_, "oob", temporary);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.answered, GetParam().answered);
    // Compares just the beginning, as the message may go on with more of what the service sent:
    // "an unexpected answer: <rsp" is followed by the rest of that text.
    EXPECT_EQ(outcome.message.rfind(GetParam().message, 0), 0u) << outcome.message;
    EXPECT_TRUE(temporary.token.empty());
}

// The lambda turns each case's name into the end of the test's name, such as "/Status500". These
// names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modes, OAuthCallsAnswerTest,
    ::testing::Values(AnswerCase{"Status500", "mode=status500", true, "Http error:500"},
                      AnswerCase{"ErrElement", "mode=err", true, "Service currently unavailable"},
                      AnswerCase{"NotAForm", "mode=malformed", true, "an unexpected answer: <rsp"},
                      AnswerCase{"ConnectionCut", "mode=cut", false, "no connection"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OAuthCallsTest, LegacyTokenIsExchangedOnceWhereTheServiceOffersIt) {
    CAuthInfo legacy;
    // The older sign-in fills the same info object in two steps, frob first and then token, and
    // works with config_ instead of oauth_.
    ASSERT_TRUE(RequestFrob(legacy, config_));
    ASSERT_TRUE(RequestToken(legacy, config_));

    CAuthInfo info;
    const OAuthOutcome exchanged = tessaport::ExchangeLegacyToken(legacy.token, oauth_, info);
    ASSERT_TRUE(exchanged.ok) << exchanged.message;
    EXPECT_TRUE(tessaport::CheckAccessToken(info, oauth_));
    // The legacy token is used up.
    CAuthInfo twice;
    const OAuthOutcome again = tessaport::ExchangeLegacyToken(legacy.token, oauth_, twice);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.answered);
    EXPECT_EQ(again.message, "Invalid auth token");
    EXPECT_TRUE(twice.token.empty());

    ASSERT_TRUE(service_.control("mode=noexchange"));
    // The first legacy token is used up, so a new one is fetched. With the old one the exchange
    // would fail anyway and prove nothing about this mode.
    ASSERT_TRUE(RequestFrob(legacy, config_));
    ASSERT_TRUE(RequestToken(legacy, config_));
    const OAuthOutcome notOffered = tessaport::ExchangeLegacyToken(legacy.token, oauth_, twice);
    EXPECT_FALSE(notOffered.ok);
    EXPECT_TRUE(notOffered.answered);
}

TEST_F(OAuthCallsTest, StoreKeepsTokenSecretAndModeAndTellsLegacyTokensApart) {
    auto store = makeStore();
    CAuthInfo info;
    info.token = "72157-at";
    info.tokenSecret = "f00dface";
    ASSERT_TRUE(tessaport::StoreAccessToken(info, *store));
    CAuthInfo loaded;
    std::string legacy;
    // A stored value ends up in one of the two outputs: an access token fills the info, a legacy
    // token fills the string, and the other stays empty.
    tessaport::LoadStoredAccessToken(loaded, legacy, *store);
    EXPECT_EQ(loaded.token, "72157-at");
    EXPECT_EQ(loaded.tokenSecret, "f00dface");
    EXPECT_TRUE(legacy.empty());
    // The legacy sign-in does not take it for one of its tokens.
    CAuthInfo legacyInfo;
    LoadStoredToken(legacyInfo, *store);
    EXPECT_TRUE(legacyInfo.token.empty());

    // Storing the bare text replaces the access token and imitates what the legacy sign-in leaves
    // behind.
    ASSERT_TRUE(store->Store("72157-legacy"));
    CAuthInfo fromLegacy;
    tessaport::LoadStoredAccessToken(fromLegacy, legacy, *store);
    EXPECT_TRUE(fromLegacy.token.empty());
    EXPECT_EQ(legacy, "72157-legacy");
}

// Surrounding blanks are dropped and a bare code is returned as it is. From an address or a bare
// query the verifier is taken and decoded, so "5a2b%2Bc3" gives "5a2b+c3"; an address without a
// verifier gives an empty text rather than the address itself.
TEST(VerifierOfTest, TakesTheCodeOrTheVerifierOfAPastedAddress) {
    const struct {
        const char* pasted;
        const char* verifier;
    } cases[] = {
        {"5a2b-c3d4", "5a2b-c3d4"},
        {"  5a2b-c3d4 \n", "5a2b-c3d4"},
        {"http://127.0.0.1:41234/?oauth_token=72157-rt&oauth_verifier=5a2b%2Bc3", "5a2b+c3"},
        {"oauth_token=72157-rt&oauth_verifier=abc", "abc"},
        {"http://127.0.0.1:41234/?oauth_token=72157-rt", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessaport::VerifierOf(c.pasted), c.verifier) << c.pasted;
}

} // namespace
