#pragma once
// One client of the photo service's API host: a session, its connection and
// the outcome of the last answer.

#include "uploader/CMyInternetSession.h"
#include "uploader/Config.h"

#include <cstdint>
#include <string>

class CRestClient {
public:
    /// Opens the session and prepares the connection to `config`'s API host.
    explicit CRestClient(const tessaport::Config& config);

    /// GET of `path` (it begins with "/services/rest/?"); true when the
    /// answer has status 200, is XML and carries no error code.
    bool RestGet(const std::string& path);

    /// Judges an answer: status, XML, and the service's "err" element.
    /// Stores status, answer text, error text and error code.
    bool ReadAnswer(const HttpResult& answer);

    /// False when the API host setting is unusable or the session failed.
    bool HasConnection() const { return connected_; }

    std::string GetErrorText() const { return errorText_; }
    std::string GetAnswerText() const { return answerText_; }
    std::int32_t GetErrorCode() const { return errorCode_; }
    std::int32_t GetStatus() const { return status_; }
    /// How the last request ended below HTTP (for diagnostics and tests).
    TransportError GetTransportError() const { return transportError_; }

    /// The session, for requests other than GET (the upload).
    CMyInternetSession& Session() { return session_; }
    /// The full address of `path` on the API host.
    std::string UrlOf(const std::string& path) const { return base_ + path; }
    /// Records how a request of Session() ended below HTTP.
    void NoteTransport(const HttpResult& answer);

private:
    CMyInternetSession session_;
    bool connected_ = false;
    std::string base_;
    std::string errorText_;
    std::string answerText_;
    std::int32_t errorCode_ = 0;
    std::int32_t status_ = 0;
    TransportError transportError_ = TransportError::None;
};

/// True when the service answers the unsigned echo call.
bool TestConnection(const tessaport::Config& config);
