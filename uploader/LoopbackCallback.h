#pragma once
// The one-shot listener the browser comes back to after the user allowed
// access: http://127.0.0.1:PORT/ on a port the system picks, bound to the
// loopback address only. It takes the verifier from the one request whose
// oauth_token is the awaited one, answers the browser with a short page and
// closes. Polled without blocking from the user-interface thread.

#include "platform/fs/UniqueFd.h"

#include <chrono>
#include <string>
#include <vector>

namespace tessaport {

class LoopbackCallback {
public:
    enum class State {
        Waiting, ///< listening; nothing usable has come yet
        Arrived, ///< the verifier is there (Verifier())
        GaveUp,  ///< no listener could be made, or it timed out
    };

    /// Longest request head read from the browser.
    static constexpr std::size_t kMaxRequestBytes = 8 * 1024;

    LoopbackCallback() = default;
    ~LoopbackCallback() = default;
    LoopbackCallback(const LoopbackCallback&) = delete;
    LoopbackCallback& operator=(const LoopbackCallback&) = delete;

    /// Starts listening; false (state GaveUp) when no socket could be made.
    bool Start(std::chrono::milliseconds timeout);
    /// "http://127.0.0.1:PORT/", the oauth_callback to announce.
    std::string Address() const;
    /// The temporary token the callback must carry; until it is set every
    /// callback is refused.
    void Expect(std::string token) { expected_ = std::move(token); }

    /// Accepts and answers what the browser sent so far; never blocks.
    State Poll();
    State GetState() const { return state_; }
    const std::string& Verifier() const { return verifier_; }
    /// Stops listening (state GaveUp unless the verifier arrived).
    void Stop();

private:
    struct Connection {
        platform::UniqueFd fd;
        std::string request;
        std::chrono::steady_clock::time_point since;
    };

    /// Answers one complete request head; true when it carried the verifier.
    bool Answer(Connection& connection);

    platform::UniqueFd listener_;
    int port_ = 0;
    std::string expected_;
    std::string verifier_;
    State state_ = State::GaveUp;
    std::chrono::steady_clock::time_point deadline_{};
    std::vector<Connection> connections_;
};

} // namespace tessaport
