#pragma once
// The HTTP session of tessaport over libcurl: one easy handle whose
// connection cache lets every request of a client reuse its connection.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaport {
struct Config;
}

/// How a request ended below the HTTP level.
enum class TransportError {
    None,           ///< an answer arrived (any status)
    CannotConnect,  ///< host unknown or connection refused
    TimedOut,       ///< connecting took too long, the transfer stalled, or the deadline passed
    ConnectionLost, ///< the peer closed or reset the connection mid-way
    AnswerTooLong,  ///< the answer exceeded CMyInternetSession::kMaxAnswerBytes
    Aborted,        ///< the body supplier stopped the request (cancel, file changed)
    Other,          ///< any other failure of the HTTP client
};

/// One request of a session.
struct HttpRequest {
    /// Supplies the next body bytes into `buffer` (at most `capacity`);
    /// nullopt stops the request. Runs on the thread that calls Perform.
    using BodySupplier = std::function<std::optional<std::size_t>(char* buffer, std::size_t capacity)>;

    std::string url;
    bool post = false;
    std::uint64_t bodyLength = 0;     ///< declared Content-Length of a POST
    BodySupplier body;                ///< required for a POST with a body
    std::vector<std::string> headers; ///< "Name:value" lines without line ends
    /// Longest time the whole exchange may take, connect to last answer
    /// byte; 0 takes the session's call deadline. Time the body supplier
    /// spends waiting (a held worker) does not count.
    long deadlineMs = 0;
};

/// What came back.
struct HttpResult {
    TransportError error = TransportError::Other;
    long status = 0;            ///< 0 when no status line was read
    std::string body;           ///< at most kMaxAnswerBytes
    std::uint64_t bodySent = 0; ///< request body bytes handed to the connection
    std::string detail;         ///< what went wrong, in the program's words, for developers
};

class CMyInternetSession {
public:
    /// Longest answer kept; a longer one fails as AnswerTooLong.
    static constexpr std::size_t kMaxAnswerBytes = 4u * 1024 * 1024;

    /// A session with the program's user agent and `config`'s time-outs.
    explicit CMyInternetSession(const tessaport::Config& config);
    ~CMyInternetSession();
    CMyInternetSession(const CMyInternetSession&) = delete;
    CMyInternetSession& operator=(const CMyInternetSession&) = delete;

    /// False when the HTTP client could not be set up.
    bool IsOpen() const { return handle_ != nullptr; }

    /// Sends the request and reads the whole answer. Blocks; one request at a
    /// time per session.
    HttpResult Perform(const HttpRequest& request);

    /// The user agent: the program's name.
    static const char* UserAgent() { return "tessaport"; }

private:
    struct CurlCleanup {
        void operator()(void* handle) const;
    };

    std::unique_ptr<void, CurlCleanup> handle_;
    long connectTimeoutMs_;
    long sendTimeoutMs_;
    long receiveTimeoutMs_;
    long callDeadlineMs_;
};
