#include "uploader/CMyInternetSession.h"

#include "uploader/Config.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, CurlSlistFree>;

bool appendHeader(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    // On failure curl leaves the old list as it was, and HeaderList still owns it.
    if (!grown)
        return false;
    // Appending returns the same list once it has a first entry.
    static_cast<void>(list.release());
    // Without the release above, this reset would free the very list it is about to keep.
    list.reset(grown);
    return true;
}

// State the callbacks of one transfer share.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResult* result = nullptr;
    bool answerTooLong = false;
    bool supplierStopped = false;
    bool stalled = false;
    bool overDeadline = false;
    long sendLimitMs = 0;
    long receiveLimitMs = 0;
    long deadlineMs = 0;
    Clock::time_point start = Clock::now();
    Clock::duration waited{}; ///< spent inside the body supplier
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
};

size_t onAnswerBytes(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never exceeds the limit: exactly 4194304 bytes pass,
    // one more stops the transfer. Returning 0 for a non-empty block makes curl give up with a
    // write error.
    if (t->result->body.size() + bytes > CMyInternetSession::kMaxAnswerBytes) {
        t->answerTooLong = true;
        return 0;
    }
    t->result->body.append(data, bytes);
    t->lastActivity = Clock::now();
    return bytes;
}

size_t onBodyWanted(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Counts down from the declared length; at zero the callback returns 0, curl's end-of-body
    // sign, without asking the supplier again.
    const std::uint64_t left = t->request->bodyLength - t->result->bodySent;
    if (left == 0)
        return 0;
    const auto asked = Clock::now();
    const auto supplied = t->request->body(buffer, size * count);
    // onProgress subtracts this from the elapsed time: with a 60000 ms deadline, 70 s since the
    // start with 15 s of waiting count as 55 s, so the transfer goes on.
    t->waited += Clock::now() - asked;
    // More bytes than asked for or than remain would break the declared length, and zero would
    // look to curl like the end of the body, so each of these aborts the transfer just as nullopt
    // does.
    if (!supplied || *supplied == 0 || *supplied > size * count || *supplied > left) {
        t->supplierStopped = true;
        return CURL_READFUNC_ABORT;
    }
    t->result->bodySent += *supplied;
    // The supplier may have waited (a held worker); that is not a stall.
    t->lastActivity = Clock::now();
    return *supplied;
}

// Stops a transfer that makes no progress: curl's own low-speed limit counts
// in whole seconds, the settings in milliseconds.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    // A non-zero return makes curl abort. Curl also calls this while nothing moves, though only
    // about once a second, so a limit can be overrun by about that long before it is noticed.
    auto* t = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    // The stall limits restart with every byte; a peer that drips one byte
    // at a time is stopped by the deadline of the whole exchange.
    if (now - t->start - t->waited > std::chrono::milliseconds(t->deadlineMs)) {
        t->overDeadline = true;
        return 1;
    }
    if (downloaded != t->lastDown || uploaded != t->lastUp) {
        t->lastDown = downloaded;
        t->lastUp = uploaded;
        t->lastActivity = now;
        return 0;
    }
    // A POST with body bytes still to supply is held to the send limit; once the last byte has
    // been handed over, or for a GET, the receive limit applies to the wait for the answer.
    const bool sending = t->request->post && t->result->bodySent < t->request->bodyLength;
    const long limit = sending ? t->sendLimitMs : t->receiveLimitMs;
    if (now - t->lastActivity > std::chrono::milliseconds(limit)) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

TransportError classify(CURLcode code, const Transfer& t) {
    if (code == CURLE_OK)
        return TransportError::None;
    // Flags come before the code, since curl reports a stop by the callbacks merely as a write
    // error or an abort by callback.
    if (t.answerTooLong)
        return TransportError::AnswerTooLong;
    if (t.stalled || t.overDeadline || code == CURLE_OPERATION_TIMEDOUT)
        return TransportError::TimedOut;
    if (t.supplierStopped)
        return TransportError::Aborted;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return TransportError::CannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
        return TransportError::ConnectionLost;
    default:
        return TransportError::Other;
    }
}

// What happened, in the program's words: the HTTP client's own wording
// ("Callback aborted" for a call stopped at its deadline) tells a reader
// nothing. Its text follows only where the program has no words of its own.
std::string describe(CURLcode code, const Transfer& t, const char* clientText) {
    const bool sending = t.request->post && t.result->bodySent < t.request->bodyLength;
    if (t.answerTooLong)
        return "the answer was longer than " + std::to_string(CMyInternetSession::kMaxAnswerBytes) + " bytes";
    if (t.overDeadline)
        return "the exchange took longer than its deadline of " + std::to_string(t.deadlineMs) + " ms";
    if (t.stalled)
        return sending ? "nothing could be sent for " + std::to_string(t.sendLimitMs) + " ms"
                       : "no answer came for " + std::to_string(t.receiveLimitMs) + " ms";
    if (t.supplierStopped)
        return "the upload was stopped: cancelled, or the file changed while it was sent";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "the connection could not be made in time";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "the host name is unknown";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "the proxy's name is unknown";
    case CURLE_COULDNT_CONNECT:
        return "the host refused the connection or cannot be reached";
    case CURLE_SEND_ERROR:
        return "the connection failed while the request was sent";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return "the connection failed before the answer was complete";
    case CURLE_GOT_NOTHING:
        return "the host closed the connection without an answer";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return std::string("the secure connection could not be set up (") + clientText + ")";
    default:
        return std::string("the HTTP client failed (") + clientText + ")";
    }
}

void initialiseCurlOnce() {
    // curl_global_init must come before other curl use and is not thread-safe in every build, so
    // sessions created on several threads share one call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

void CMyInternetSession::CurlCleanup::operator()(void* handle) const {
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

CMyInternetSession::CMyInternetSession(const tessaport::Config& config)
    : connectTimeoutMs_(config.connectTimeoutMs), sendTimeoutMs_(config.sendTimeoutMs),
      receiveTimeoutMs_(config.receiveTimeoutMs), callDeadlineMs_(config.callDeadlineMs) {
    initialiseCurlOnce();
    handle_.reset(curl_easy_init());
}

CMyInternetSession::~CMyInternetSession() = default;

HttpResult CMyInternetSession::Perform(const HttpRequest& request) {
    HttpResult result;
    if (!handle_) {
        result.detail = "the HTTP client could not be set up";
        return result;
    }
    if (request.post && request.bodyLength > 0 && !request.body) {
        result.detail = "a body was declared but nothing supplies it";
        return result;
    }
    auto* curl = static_cast<CURL*>(handle_.get());
    // Reset forgets the previous request's options but keeps the connection.
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.request = &request;
    transfer.result = &result;
    transfer.sendLimitMs = sendTimeoutMs_;
    transfer.receiveLimitMs = receiveTimeoutMs_;
    transfer.deadlineMs = request.deadlineMs > 0 ? request.deadlineMs : callDeadlineMs_;

    // Headers curl would add on its own that the service's requests never
    // carried: accepted types and the 100-continue handshake.
    HeaderList headers;
    std::vector<std::string> lines{"Accept:", "Expect:"};
    lines.insert(lines.end(), request.headers.begin(), request.headers.end());
    for (const auto& line : lines) {
        // A line end inside a header would start a header of its own.
        if (line.find_first_of("\r\n") != std::string::npos) {
            result.detail = "a header carries a line end";
            return result;
        }
        if (!appendHeader(headers, line)) {
            result.detail = "out of memory";
            return result;
        }
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(connectTimeoutMs_, transfer.deadlineMs));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onAnswerBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (request.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, onBodyWanted);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    transfer.start = Clock::now();
    transfer.lastActivity = transfer.start;
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    result.error = classify(code, transfer);
    if (code != CURLE_OK)
        result.detail = describe(code, transfer, errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
    // The options point at this frame's objects; leave nothing dangling.
    curl_easy_reset(curl);
    return result;
}
