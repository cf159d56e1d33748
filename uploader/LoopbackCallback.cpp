/*
 * Waits for the browser's return as a small state machine that moves forward only when Poll is
 * called. Start opens the listener and enters Waiting; Poll accepts connections, gathers their
 * bytes and hands each complete request head to Answer. Answer either refuses with an error page
 * or stores the verifier and sets Arrived, after which Poll closes everything. Address is useful
 * only after Start has learned the port, and Expect has to follow before a callback can be
 * accepted.
 */
#include "uploader/LoopbackCallback.h"

#include "uploader/FormEncoding.h"
#include "uploader/UploaderTexts.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tessaport {

namespace {

using Clock = std::chrono::steady_clock;

// At most this many browser connections are served at once; a connection
// that sends no complete request head in time is dropped.
constexpr std::size_t kMaxConnections = 8;
constexpr auto kRequestTime = std::chrono::seconds(5);

// Content-Length counts the bytes of the finished body, so the body is built first and `text` may
// hold multi-byte UTF-8.
std::string page(int status, const char* reason, const std::string& text) {
    const std::string body =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Lumetra Pro</title></head>"
        "<body><p>" +
        text + "</p></body></html>\n";
    return "HTTP/1.0 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

void sendAll(int fd, const std::string& bytes) {
    // A few hundred bytes fit any socket buffer; what does not go out at
    // once is not waited for.
    static_cast<void>(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
}

} // namespace

bool LoopbackCallback::Start(std::chrono::milliseconds timeout) {
    // Closes an earlier listener and its connections before a new one is made, so two rounds
    // cannot mix.
    Stop();
    verifier_.clear();
    platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system's choice among its ephemeral ports
    socklen_t length = sizeof address;
    // The order matters: bind makes the system pick the port, and getsockname then overwrites
    // `address` with it. Until then sin_port is still 0.
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), static_cast<int>(kMaxConnections)) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    listener_ = std::move(fd);
    deadline_ = Clock::now() + timeout;
    state_ = State::Waiting;
    return true;
}

std::string LoopbackCallback::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void LoopbackCallback::Stop() {
    connections_.clear();
    listener_.reset();
    // Arrived is kept, which lets Poll call this after a success without losing the result.
    if (state_ == State::Waiting)
        state_ = State::GaveUp;
}

LoopbackCallback::State LoopbackCallback::Poll() {
    if (state_ != State::Waiting)
        return state_;
    const auto now = Clock::now();
    // The deadline is tested before any reading, so a callback still queued when the time is up is
    // not served.
    if (now >= deadline_) {
        Stop();
        return state_;
    }
    // Connections beyond the limit stay in the listen queue until a later call has room. The
    // listener does not block, so accept4 fails as soon as nobody is waiting, and that ends the
    // loop.
    while (connections_.size() < kMaxConnections) {
        platform::UniqueFd accepted(
            ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted)
            break;
        connections_.push_back({std::move(accepted), {}, now});
    }
    for (auto it = connections_.begin(); it != connections_.end();) {
        bool done = false;
        char buffer[2048];
        for (;;) {
            const ssize_t n = ::recv(it->fd.get(), buffer, sizeof buffer, 0);
            if (n > 0) {
                it->request.append(buffer, static_cast<std::size_t>(n));
                // The limit is exclusive: four full reads of 2048 bytes make exactly 8192 and
                // still pass, one byte more is refused. Without it a peer could make `request`
                // grow for as long as it keeps sending.
                if (it->request.size() > kMaxRequestBytes) {
                    sendAll(it->fd.get(), page(400, "Bad Request", texts::kCallbackRefusedPage));
                    done = true;
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The peer closed, or failed: nothing more will come.
            done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        if (!done && it->request.find("\r\n\r\n") != std::string::npos) {
            if (Answer(*it)) {
                // Stop empties connections_, which invalidates `it`, so the loop must be left at
                // once.
                Stop();
                return state_;
            }
            done = true;
        }
        if (done || now - it->since > kRequestTime)
            it = connections_.erase(it);
        else
            ++it;
    }
    return state_;
}

bool LoopbackCallback::Answer(Connection& connection) {
    const int fd = connection.fd.get();
    // For "GET /?oauth_token=abc&oauth_verifier=xyz HTTP/1.1" the blanks are at 3 and 40, the
    // target is the 36 characters between them, and its '?' is at 1, which leaves "/" as the path.
    const std::string line = connection.request.substr(0, connection.request.find("\r\n"));
    const auto firstBlank = line.find(' ');
    const auto secondBlank = line.find(' ', firstBlank == std::string::npos ? 0 : firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos ||
        line.substr(0, firstBlank) != "GET") {
        sendAll(fd, page(400, "Bad Request", texts::kCallbackRefusedPage));
        return false;
    }
    const std::string target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    const auto question = target.find('?');
    if (target.substr(0, question) != "/") {
        sendAll(fd, page(404, "Not Found", texts::kCallbackRefusedPage));
        return false;
    }
    const auto query =
        FormDecode(question == std::string::npos ? std::string() : target.substr(question + 1));
    const std::string token = query ? FormValue(*query, "oauth_token") : std::string();
    const std::string verifier = query ? FormValue(*query, "oauth_verifier") : std::string();
    // Only the answer to this sign-in counts: another page of the browser,
    // or anyone else on this machine, cannot hand in a verifier of theirs.
    if (expected_.empty() || token != expected_ || verifier.empty()) {
        sendAll(fd, page(403, "Forbidden", texts::kCallbackRefusedPage));
        return false;
    }
    sendAll(fd, page(200, "OK", texts::kCallbackReceivedPage));
    verifier_ = verifier;
    // Has to be set before Poll calls Stop, which would turn a state of Waiting into GaveUp.
    state_ = State::Arrived;
    return true;
}

} // namespace tessaport
