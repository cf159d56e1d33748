/*
 * Sends GET calls to the API host and judges answers, including those of uploads made through
 * Session(). An exchange passes two steps in order: NoteTransport records how it ended below HTTP,
 * then ReadAnswer, for exchanges that delivered an answer, checks the status, the XML and the
 * error element. The outcome stays in members that the getters hand out.
 */
#include "uploader/CRestClient.h"

#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The service's "code": optional blanks and sign, then leading digits;
// anything else reads as 0.
std::int32_t leadingInteger(const std::string& text) {
    // The text " -12abc" gives -12. Stopping as soon as the value passes INT_MAX keeps the sum
    // within long long; "-2147483648" leaves there too, with INT_MIN, its exact value.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

void traceTransport(const HttpResult& answer) {
    // Developers only; the detail never holds the query, so no token leaks.
    if (answer.error != TransportError::None && std::getenv("TESSAPORT_DEBUG"))
        std::fprintf(stderr, "tessaport: request failed: %s\n", answer.detail.c_str());
}

} // namespace

CRestClient::CRestClient(const tessaport::Config& config) : session_(config) {
    // No request is made here: connected_ means that the handle exists and the settings are
    // usable, and base_ stays empty otherwise.
    connected_ = session_.IsOpen() && config.problems().empty();
    if (connected_)
        base_ = config.apiBase();
}

void CRestClient::NoteTransport(const HttpResult& answer) {
    transportError_ = answer.error;
    traceTransport(answer);
    if (answer.error == TransportError::AnswerTooLong) {
        errorText_ =
            "Answer too long: more than " + std::to_string(CMyInternetSession::kMaxAnswerBytes) + " bytes";
        status_ = static_cast<std::int32_t>(answer.status);
    }
}

bool CRestClient::RestGet(const std::string& path) {
    // ReadAnswer writes this code only when it finds an err element, so without the reset an
    // earlier call's code would make this one fail.
    errorCode_ = 0;
    if (!connected_)
        return false;
    HttpRequest request;
    request.url = UrlOf(path);
    const HttpResult answer = session_.Perform(request);
    NoteTransport(answer);
    if (answer.error != TransportError::None)
        return false;
    return ReadAnswer(answer);
}

bool CRestClient::ReadAnswer(const HttpResult& answer) {
    status_ = static_cast<std::int32_t>(answer.status);
    if (answer.status != 200) {
        errorText_ = "Http error:" + std::to_string(answer.status);
        return false;
    }
    // Stored before parsing, so GetAnswerText also returns a text that turns out not to be XML.
    answerText_ = answer.body;
    CXmlDocument document;
    if (!document.LoadXml(answerText_)) {
        errorText_ = "Cannot load xml :" + answerText_;
        return false;
    }
    if (const auto errors = document.SelectNodes("*/err")) {
        if (const auto first = errors->GetItem(0)) {
            errorText_ = first->GetAttribute("msg");
            errorCode_ = leadingInteger(first->GetAttribute("code"));
        }
    }
    return errorCode_ == 0;
}

bool TestConnection(const tessaport::Config& config) {
    CRestClient client(config);
    return client.RestGet("/services/rest/?api_key=" + config.apiKey + "&method=flickr.test.echo");
}
