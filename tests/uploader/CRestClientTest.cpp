/*
 * Drives the REST client, the session below it and the photo uploader against a fake photo service
 * running on this machine. A test first tells the service how to behave through control(), then
 * makes a call and checks the result, the texts and codes, and the time taken. Failures come in
 * three layers that the tests keep apart: the HTTP status, the error code inside the answer, and
 * the TransportError for an exchange that did not complete. The control mode must be set before
 * the call it is meant for, and sign-in steps that need normal answers must come before a mode
 * that disturbs them.
 */
#include "uploader/CRestClient.h"

#include "FakePhotoService.h"
#include "TempDir.h"
#include "uploader/AuthCalls.h"
#include "uploader/CMyInternetSession.h"
#include "uploader/CPhotoUploader.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using testing_support::FakePhotoService;

// The uploader needs somewhere to report its progress; these tests look at the outcome alone, so
// the reports are dropped.
struct NullProgress : tessaport::UploadProgress {
    void SetRange(int, int) override {}
    void SetPosition(int) override {}
    void SetCompletedText(const std::string&) override {}
};

// Path and query without scheme or host, the form RestGet takes. Where a request goes straight to
// the session, apiBase() has to be put in front.
const std::string kEcho =
    std::string("/services/rest/?api_key=") + FakePhotoService::kApiKey + "&method=flickr.test.echo";

class CRestClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a service that did not start
    // gives one clear message instead of a row of connection errors.
    void SetUp() override { ASSERT_TRUE(service_.running()) << "the fake photo service did not start"; }

    // Must stay declared before service_, which is built from its path and, being destroyed first,
    // never outlives the folder.
    testing_support::TempDir store_;
    FakePhotoService service_{store_.str()};
};

TEST_F(CRestClientTest, EchoSucceedsAndTestConnectionSeesTheService) {
    EXPECT_TRUE(TestConnection(service_.config()));
    CRestClient client(service_.config());
    ASSERT_TRUE(client.HasConnection());
    EXPECT_TRUE(client.RestGet(kEcho));
    EXPECT_EQ(client.GetStatus(), 200);
    EXPECT_EQ(client.GetErrorCode(), 0);
    EXPECT_NE(client.GetAnswerText().find("<method>flickr.test.echo</method>"), std::string::npos);
    const auto requests = service_.requests();
    // TestConnection made the first request, so index 1 is the one from RestGet.
    ASSERT_EQ(requests.size(), 2u);
    // Path and query unchanged, HTTP/1.0, the program's name as user agent.
    EXPECT_EQ(requests[1], "GET " + kEcho + " HTTP/1.0\ttessaport");
}

// What one control mode must lead to. The fields vary independently: a service error such as 105
// comes with status 200 and no transport error, while a 404 leaves the error code at 0.
struct OutcomeCase {
    const char* control;
    bool result;
    std::string errorText;
    int errorCode;
    int status;
    TransportError transport;
};

TEST_F(CRestClientTest, MapsEveryOutcomeOfACall) {
    // The size limit is 4 * 1024 * 1024 = 4194304 bytes, so the answer of 200000 passes and the
    // one of 5000000 fails. The too-long answer keeps status 200, whereas the cut one ends with
    // status 0 and no error text, which leaves the transport error as the cause to read.
    const OutcomeCase cases[] = {
        {"mode=normal", true, "", 0, 200, TransportError::None},
        {"mode=status404", false, "Http error:404", 0, 404, TransportError::None},
        {"mode=status500", false, "Http error:500", 0, 500, TransportError::None},
        {"mode=err", false, "Service currently unavailable", 105, 200, TransportError::None},
        // A code that is no number counts as 0: success.
        {"mode=badcode", true, "Not a number", 0, 200, TransportError::None},
        {"mode=malformed", false, "Cannot load xml :<rsp stat=\"ok\"><frob>unclosed</rsp", 0, 200,
         TransportError::None},
        // Far beyond the 10000 bytes the answer buffer once held.
        {"mode=long&length=200000", true, "", 0, 200, TransportError::None},
        {"mode=long&length=5000000", false, "Answer too long: more than 4194304 bytes", 0, 200,
         TransportError::AnswerTooLong},
        {"mode=cut", false, "", 0, 0, TransportError::ConnectionLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(service_.control(c.control));
        // A new client for each case, because error text from one call stays in the client through
        // a later successful one.
        CRestClient client(service_.config());
        EXPECT_EQ(client.RestGet(kEcho), c.result);
        EXPECT_EQ(client.GetErrorText(), c.errorText);
        EXPECT_EQ(client.GetErrorCode(), c.errorCode);
        EXPECT_EQ(client.GetStatus(), c.status);
        EXPECT_EQ(client.GetTransportError(), c.transport);
    }
}

TEST_F(CRestClientTest, LongAnswerIsReadWhole) {
    ASSERT_TRUE(service_.control("mode=long&length=30000"));
    CRestClient client(service_.config());
    ASSERT_TRUE(client.RestGet(kEcho));
    EXPECT_GE(client.GetAnswerText().size(), 30000u);
    EXPECT_NE(client.GetAnswerText().find("</rsp>"), std::string::npos);
}

TEST_F(CRestClientTest, StalledAnswerTimesOut) {
    ASSERT_TRUE(service_.control("mode=slow&delay=20"));
    auto config = service_.config();
    config.receiveTimeoutMs = 1000;
    CRestClient client(config);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.RestGet(kEcho));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(client.GetTransportError(), TransportError::TimedOut);
    EXPECT_EQ(client.GetErrorText(), "");
    // The bounds leave room on both sides of the 1000 ms limit. Ending much sooner would mean
    // another cause than the timeout; 8 seconds allows for a slow machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(8));
}

struct DeadlineCase {
    const char* name;
    bool upload;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from CRestClientTest.
class CRestClientDeadlineTest : public CRestClientTest, public ::testing::WithParamInterface<DeadlineCase> {};

// A peer that answers one byte at a time never trips the stall limits, which
// restart with every byte; the deadline of the whole exchange ends it.
TEST_P(CRestClientDeadlineTest, DrippingPeerIsStoppedByTheDeadline) {
    auto config = service_.config();
    CAuthInfo auth;
    // An upload needs a token first. Both sign-in calls run before the drip mode is set and before
    // the deadline is shortened, or they would fail themselves.
    if (GetParam().upload) {
        ASSERT_TRUE(RequestFrob(auth, config));
        ASSERT_TRUE(RequestToken(auth, config));
    }
    // The stall limits are set above the 30 seconds allowed at the end, so a TimedOut within that
    // time has to come from the 1500 ms deadline.
    config.receiveTimeoutMs = 60000;
    config.sendTimeoutMs = 60000;
    (GetParam().upload ? config.uploadDeadlineMs : config.callDeadlineMs) = 1500;
    ASSERT_TRUE(service_.control("mode=drip&delay=0.2"));

    const auto start = std::chrono::steady_clock::now();
    TransportError error = TransportError::None;
    if (GetParam().upload) {
        testing_support::TempDir files;
        const std::string path = files.file("photo.jpg");
        std::ofstream(path, std::ios::binary) << std::string(5000, 'x');
        CPhotoUploader engine(config, {path});
        // The engine is handed the address of auth, which is declared outside this block and
        // therefore outlives it.
        engine.SetAuthInfo(&auth);
        NullProgress progress;
        EXPECT_FALSE(engine.UploadPhoto(path, progress));
        // Copied out here because the engine and its client end with this block.
        error = engine.GetClient().GetTransportError();
    } else {
        CRestClient client(config);
        EXPECT_FALSE(client.RestGet(kEcho));
        error = client.GetTransportError();
    }
    EXPECT_EQ(error, TransportError::TimedOut);
    // The whole answer would take a minute or more at this pace.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

INSTANTIATE_TEST_SUITE_P(Requests, CRestClientDeadlineTest,
                         ::testing::Values(DeadlineCase{"RestCall", false}, DeadlineCase{"Upload", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a developer reads with TESSAPORT_DEBUG=1: the program's own words
// for what happened, never the HTTP client's ("Callback aborted").
TEST_F(CRestClientTest, FailuresAreToldInTheProgramsWords) {
    struct Case {
        const char* control;
        long receiveTimeoutMs;
        long deadlineMs;
        const char* detail;
    };
    // Each row brings one limit into play and keeps the others out of reach: 1500 ms of deadline
    // against 60000 ms of silence, then 1000 ms of silence against a 30000 ms deadline, then the
    // size limit with both times at 30000 ms.
    const Case cases[] = {
        {"mode=drip&delay=0.2", 60000, 1500, "the exchange took longer than its deadline of 1500 ms"},
        {"mode=slow&delay=20", 1000, 30000, "no answer came for 1000 ms"},
        {"mode=long&length=5000000", 30000, 30000, "the answer was longer than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(service_.control(c.control));
        auto config = service_.config();
        config.receiveTimeoutMs = c.receiveTimeoutMs;
        config.callDeadlineMs = c.deadlineMs;
        CMyInternetSession session(config);
        HttpRequest request;
        request.url = config.apiBase() + kEcho;
        const HttpResult answer = session.Perform(request);
        EXPECT_NE(answer.error, TransportError::None);
        EXPECT_EQ(answer.detail, c.detail);
    }

    auto config = service_.config();
    ASSERT_TRUE(service_.control("mode=cut"));
    HttpRequest request;
    request.url = config.apiBase() + kEcho;
    // Checks the first word instead of the full sentence; rfind with position 0 matches at the
    // very start and nowhere else.
    EXPECT_EQ(CMyInternetSession(config).Perform(request).detail.rfind("the ", 0), 0u)
        << "a cut answer is told in words of the program too";
}

TEST_F(CRestClientTest, NextCallResetsTheCodeButKeepsTheErrorText) {
    CRestClient client(service_.config());
    ASSERT_TRUE(service_.control("mode=err"));
    EXPECT_FALSE(client.RestGet(kEcho));
    EXPECT_EQ(client.GetErrorCode(), 105);
    ASSERT_TRUE(service_.control("mode=normal"));
    EXPECT_TRUE(client.RestGet(kEcho));
    EXPECT_EQ(client.GetErrorCode(), 0);
    // The old text remains after a success, so callers must judge a call by its result or code and
    // not by whether the text is empty.
    EXPECT_EQ(client.GetErrorText(), "Service currently unavailable");
}

TEST_F(CRestClientTest, WithoutAUsableHostNoRequestIsSent) {
    auto config = service_.config();
    // With this host the request path would end up behind the "?" as a query. The port is the live
    // one, so a request sent in spite of this would appear in requests().
    config.apiHost = "127.0.0.1:" + std::to_string(service_.port()) + "/x?";
    CRestClient client(config);
    EXPECT_FALSE(client.HasConnection());
    EXPECT_FALSE(client.RestGet(kEcho));
    EXPECT_TRUE(service_.requests().empty());
}

TEST(CRestClientOfflineTest, RefusedConnectionFailsQuietly) {
    testing_support::TempDir store;
    // Declared outside the inner block so that the address of the service survives the service
    // itself.
    tessaport::Config config;
    {
        FakePhotoService service(store.str());
        ASSERT_TRUE(service.running());
        config = service.config();
    }
    // The service is gone; its port now refuses.
    CRestClient client(config);
    EXPECT_FALSE(client.RestGet(kEcho));
    EXPECT_EQ(client.GetTransportError(), TransportError::CannotConnect);
    // A refused connection leaves text and code as they are after a success; the false result and
    // the transport error are what tell the two apart.
    EXPECT_EQ(client.GetErrorText(), "");
    EXPECT_EQ(client.GetErrorCode(), 0);
    EXPECT_FALSE(TestConnection(config));
    HttpRequest request;
    request.url = config.apiBase() + kEcho;
    EXPECT_EQ(CMyInternetSession(config).Perform(request).detail,
              "the host refused the connection or cannot be reached");
}

} // namespace
