/*
 * Plays the browser against a LoopbackCallback over real sockets, with both sides on one thread. A
 * Browser connects and sends in its constructor, the test then calls Poll() until the state
 * settles, and only after that reads the page with answer(). The fixture starts a listener and
 * tells it the awaited token before each test; the timeout tests start their own without one. Each
 * case checks the state, the verifier and whether a later connection still gets through.
 */
#include "uploader/LoopbackCallback.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using State = tessaport::LoopbackCallback::State;
using namespace std::chrono_literals;

int portOf(const tessaport::LoopbackCallback& callback) {
    const std::string address = callback.Address();
    return std::stoi(address.substr(address.rfind(':') + 1));
}

// A browser's connection: connects and sends at once (the listener's
// backlog takes it before it is accepted), reads the answer later.
class Browser {
public:
    Browser(int port, const std::string& request, const char* host = "127.0.0.1")
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, host, &address.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program. A partial send counts as not connected.
        if (connected_)
            connected_ = ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(request.size());
    }
    ~Browser() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    bool connected() const { return connected_; }

    /// The whole answer (the listener closes after it).
    std::string answer() {
        // If the listener never closes the connection, recv() fails after five seconds and the
        // text so far is returned, so the test fails instead of hanging.
        timeval wait{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string text;
        char buffer[1024];
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int fd_;
    bool connected_ = false;
};

std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

// Polls as the confirmation window does until the state changes or a
// few seconds have passed.
State pollWhileWaiting(tessaport::LoopbackCallback& callback, std::chrono::milliseconds most = 3000ms) {
    const auto until = std::chrono::steady_clock::now() + most;
    State state = callback.Poll();
    // When the time runs out the result is still Waiting, which the caller's comparison then
    // reports.
    while (state == State::Waiting && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
        state = callback.Poll();
    }
    return state;
}

class LoopbackCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(callback_.Start(30s));
        // Start() comes first, as the address handed to the service holds the port; the token is
        // known only after that. The steps here follow the order of a real sign-in.
        callback_.Expect("72157-rt");
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        ASSERT_EQ(callback_.Address().rfind("http://127.0.0.1:", 0), 0u) << callback_.Address();
        ASSERT_EQ(callback_.Address().back(), '/');
    }

    tessaport::LoopbackCallback callback_;
};

TEST_F(LoopbackCallbackTest, TakesTheVerifierOnceAndStopsListening) {
    // The verifier is sent escaped: "v%2B1" must come out as "v+1", not as "v 1" or in its raw
    // form.
    Browser browser(portOf(callback_), get("/?oauth_token=72157-rt&oauth_verifier=v%2B1"));
    ASSERT_TRUE(browser.connected());
    EXPECT_EQ(pollWhileWaiting(callback_), State::Arrived);
    EXPECT_EQ(callback_.Verifier(), "v+1");
    const std::string page = browser.answer();
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page;
    EXPECT_NE(page.find("You can close this page and return to Lumetra Pro."), std::string::npos);
    // One-shot: nobody can call a second time.
    Browser late(portOf(callback_), get("/?oauth_token=72157-rt&oauth_verifier=other"));
    // With the listening socket closed, the connection is refused outright. Further polls must
    // keep the state and the first verifier.
    EXPECT_FALSE(late.connected());
    EXPECT_EQ(callback_.Poll(), State::Arrived);
    EXPECT_EQ(callback_.Verifier(), "v+1");
}

struct RefusedCase {
    const char* name;
    std::string request;
    const char* status;
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test twice.
class LoopbackCallbackRefusedTest : public LoopbackCallbackTest,
                                    public ::testing::WithParamInterface<RefusedCase> {};

// What is not the awaited answer is refused, and the real one still counts.
TEST_P(LoopbackCallbackRefusedTest, IsAnsweredAndTheListenerWaitsOn) {
    Browser stranger(portOf(callback_), GetParam().request);
    ASSERT_TRUE(stranger.connected());
    // Fifty polls with 2 ms between them give the listener at least 100 ms to take the request,
    // and the state must not leave Waiting at any of them.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(callback_.Poll(), State::Waiting);
        std::this_thread::sleep_for(2ms);
    }
    const std::string page = stranger.answer();
    EXPECT_EQ(page.rfind(std::string("HTTP/1.0 ") + GetParam().status, 0), 0u) << page;
    EXPECT_TRUE(callback_.Verifier().empty());

    Browser browser(portOf(callback_), get("/?oauth_token=72157-rt&oauth_verifier=good"));
    EXPECT_EQ(pollWhileWaiting(callback_), State::Arrived);
    EXPECT_EQ(callback_.Verifier(), "good");
}

// The root path without the right token and a readable verifier gets 403, another path 404, and
// what is not an acceptable GET 400. Oversized is six bytes over the limit and has no closing
// blank line, so it must be refused for its length without waiting for the end.
INSTANTIATE_TEST_SUITE_P(
    Requests, LoopbackCallbackRefusedTest,
    ::testing::Values(
        RefusedCase{"WrongToken", get("/?oauth_token=72157-other&oauth_verifier=evil"), "403"},
        RefusedCase{"NoToken", get("/?oauth_verifier=evil"), "403"},
        RefusedCase{"NoVerifier", get("/?oauth_token=72157-rt"), "403"},
        RefusedCase{"BrokenQuery", get("/?oauth_token=72157-rt&oauth_verifier=%zz"), "403"},
        RefusedCase{"OtherPath", get("/favicon.ico"), "404"},
        RefusedCase{"NotAGet", "POST /?oauth_token=72157-rt&oauth_verifier=x HTTP/1.1\r\n\r\n", "400"},
        RefusedCase{"Oversized", "GET /?" + std::string(tessaport::LoopbackCallback::kMaxRequestBytes, 'a'),
                    "400"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopbackCallbackTest, ListensOnTheLoopbackAddressOnly) {
    // 127.0.0.2 reaches this machine too, but not a socket bound to 127.0.0.1.
    Browser other(portOf(callback_), get("/?oauth_token=72157-rt&oauth_verifier=x"), "127.0.0.2");
    EXPECT_FALSE(other.connected());
}

TEST(LoopbackCallbackTimeoutTest, GivesUpAfterItsTimeAndRefusesEverythingBeforeItKnowsTheToken) {
    tessaport::LoopbackCallback callback;
    ASSERT_TRUE(callback.Start(300ms));
    // Expect() was not called, so an empty token in the request must not pass as equal to the one
    // not yet set.
    Browser early(portOf(callback), get("/?oauth_token=&oauth_verifier=x"));
    // The polling limit lies far above the listener's 300 ms, so GaveUp has to come from the
    // listener's own clock.
    EXPECT_EQ(pollWhileWaiting(callback, 5000ms), State::GaveUp);
    EXPECT_TRUE(callback.Verifier().empty());
    Browser late(portOf(callback), get("/?oauth_token=t&oauth_verifier=x"));
    EXPECT_FALSE(late.connected());
}

TEST(LoopbackCallbackTimeoutTest, EachStartListensOnAPortOfItsOwn) {
    tessaport::LoopbackCallback first;
    tessaport::LoopbackCallback second;
    ASSERT_TRUE(first.Start(10s));
    // Both listen at the same time, so a fixed port would make the second Start() fail.
    ASSERT_TRUE(second.Start(10s));
    EXPECT_NE(first.Address(), second.Address());
    second.Stop();
    // A stopped listener reports GaveUp rather than Waiting, so a polling loop comes to an end.
    EXPECT_EQ(second.Poll(), State::GaveUp);
}

} // namespace
