/*
 * Carries out the OAuth sign-in and the signed calls that follow from it.
 * RequestTemporaryCredentials comes first, its token goes into AuthorizationAddress for the
 * browser, and the verifier that comes back is traded by RequestAccessToken for the lasting token
 * and secret. Both requests share getSignedForm, which signs, sends and checks the answer. REST
 * calls are signed through SignedRestPath instead, while ExchangeLegacyToken turns an older token
 * into an OAuth pair using the MD5 signature. The last two functions move the result to and from a
 * TokenStore.
 */
#include "uploader/OAuthCalls.h"

#include "uploader/CMyInternetSession.h"
#include "uploader/CRestClient.h"
#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"
#include "uploader/MakeApiSig.h"
#include "uploader/OAuthSigner.h"
#include "uploader/QueryValue.h"
#include "uploader/StoredToken.h"
#include "uploader/TokenStore.h"

#include <cstdio>
#include <cstdlib>

namespace tessaport {

namespace {

// A short, printable excerpt of an answer for a message: what the service
// said, not a page of markup.
std::string excerpt(const std::string& body) {
    std::string out;
    for (const char c : body) {
        // Tested before each character, so the result is at most 120 characters plus the three
        // dots. A body of exactly 120 gets no dots.
        if (out.size() >= 120) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte: a two-byte UTF-8 character becomes two blanks, and line breaks
        // become blanks too.
        out.push_back(byte >= 0x20 && byte < 0x7f ? c : ' ');
    }
    return out;
}

// The service's own words in an answer that is not the expected one: an
// "oauth_problem", an "err" element's "msg", or the start of the body.
std::string serviceMessage(const HttpResult& answer) {
    // The form is tried first, since the token endpoints answer in that format; a body that
    // decodes but has no "oauth_problem" falls through to the XML attempt.
    if (const auto form = FormDecode(answer.body)) {
        const std::string problem = FormValue(*form, "oauth_problem");
        if (!problem.empty())
            return excerpt(problem);
    }
    CXmlDocument document;
    if (document.LoadXml(answer.body)) {
        if (const auto errors = document.SelectNodes("*/err")) {
            if (const auto first = errors->GetItem(0))
                return excerpt(first->GetAttribute("msg"));
        }
    }
    const std::string text = excerpt(answer.body);
    if (answer.status != 200)
        return "Http error:" + std::to_string(answer.status) + (text.empty() ? "" : " " + text);
    return text.empty() ? "an empty answer" : "an unexpected answer: " + text;
}

void trace(const HttpResult& answer) {
    // Developers only; the detail never holds the query, so nothing signed leaks.
    if (answer.error != TransportError::None && std::getenv("TESSAPORT_DEBUG"))
        std::fprintf(stderr, "tessaport: request failed: %s\n", answer.detail.c_str());
}

// A signed GET of a token endpoint whose answer is a form: the parameters
// of `url`'s own query are signed along.
OAuthOutcome getSignedForm(const Config& config, const std::string& url, const OAuthSigner& signer,
                           FormParams params, FormParams& answer) {
    OAuthOutcome outcome;
    const auto question = url.find('?');
    // The base address is signed without its query, whose parameters join `params` instead.
    // Leaving them in the address would send them twice, as the request appends the whole encoded
    // list.
    const std::string base = url.substr(0, question);
    if (question != std::string::npos) {
        const auto own = FormDecode(url.substr(question + 1));
        if (!own) {
            outcome.message = "the configured address is not valid";
            return outcome;
        }
        params.insert(params.begin(), own->begin(), own->end());
    }
    // Must come before FormEncode below, so that the address is built from the list as the signer
    // leaves it.
    if (!signer.Sign("GET", base, params)) {
        outcome.message = "no secure random numbers are available to sign the request";
        return outcome;
    }
    CMyInternetSession session(config);
    HttpRequest request;
    request.url = base + "?" + FormEncode(params);
    const HttpResult result = session.Perform(request);
    trace(result);
    if (result.error != TransportError::None) {
        outcome.message = result.error == TransportError::TimedOut ? "no answer in time" : "no connection";
        return outcome;
    }
    // From here on a failure means that the service was reached and said something else, not that
    // the network failed. Callers can tell the two apart by this flag.
    outcome.answered = true;
    const auto form = FormDecode(result.body);
    // Status 200 alone is not enough: an answer lacking either the token or its secret is treated
    // as a refusal.
    if (result.status != 200 || !form || FormValue(*form, "oauth_token").empty() ||
        FormValue(*form, "oauth_token_secret").empty()) {
        outcome.message = serviceMessage(result);
        return outcome;
    }
    answer = *form;
    outcome.ok = true;
    return outcome;
}

} // namespace

OAuthOutcome RequestTemporaryCredentials(const Config& config, const std::string& callback,
                                         TemporaryCredentials& out) {
    // No token exists yet, so the signer gets only the application's key and secret.
    const OAuthSigner signer(config.apiKey, config.sharedSecret);
    FormParams answer;
    OAuthOutcome outcome =
        getSignedForm(config, config.requestTokenUrl, signer, {{"oauth_callback", callback}}, answer);
    if (!outcome.ok)
        return outcome;
    // Without the confirmation the service speaks an older protocol, one
    // whose callback an attacker could change.
    if (FormValue(answer, "oauth_callback_confirmed") != "true") {
        // getSignedForm had already reported success, so `ok` is taken back; `answered` stays
        // true. `out` is not touched on this path.
        outcome.ok = false;
        outcome.message = "the callback was not confirmed";
        return outcome;
    }
    out.token = FormValue(answer, "oauth_token");
    out.secret = FormValue(answer, "oauth_token_secret");
    return outcome;
}

std::string AuthorizationAddress(const Config& config, const TemporaryCredentials& temporary) {
    // An address that already has a query is extended with '&'. Otherwise
    // "?oauth_token=abc&perms=write" is appended for the token "abc".
    const char separator = config.authorizeUrl.find('?') == std::string::npos ? '?' : '&';
    return config.authorizeUrl + separator +
           FormEncode({{"oauth_token", temporary.token}, {"perms", "write"}});
}

OAuthOutcome RequestAccessToken(const Config& config, const TemporaryCredentials& temporary,
                                const std::string& verifier, CAuthInfo& info) {
    // This step is signed with the temporary token and its secret, so `temporary` must be the pair
    // whose token the user approved.
    const OAuthSigner signer(config.apiKey, config.sharedSecret, temporary.token, temporary.secret);
    FormParams answer;
    const OAuthOutcome outcome =
        getSignedForm(config, config.accessTokenUrl, signer, {{"oauth_verifier", verifier}}, answer);
    if (!outcome.ok)
        return outcome;
    // `info` is written only after success; a failed exchange leaves the earlier sign-in data as
    // it was.
    info.token = FormValue(answer, "oauth_token");
    info.tokenSecret = FormValue(answer, "oauth_token_secret");
    info.userId = FormValue(answer, "user_nsid");
    info.userName = FormValue(answer, "username");
    return outcome;
}

// Accepts either the bare code or the whole address the browser ended on.
// "/?oauth_token=a&oauth_verifier=b" gives "b", " 123-456 " gives "123-456", and blank input gives
// an empty string.
std::string VerifierOf(const std::string& pasted) {
    const auto first = pasted.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    std::string text = pasted.substr(first, pasted.find_last_not_of(" \t\r\n") - first + 1);
    const auto question = text.find('?');
    if (question != std::string::npos || text.find("oauth_verifier=") != std::string::npos) {
        // Text without '?' that still names oauth_verifier is decoded from its start, which covers
        // a pasted query alone.
        const auto query = FormDecode(text.substr(question == std::string::npos ? 0 : question + 1));
        return query ? FormValue(*query, "oauth_verifier") : std::string();
    }
    return text;
}

std::string SignedRestPath(const Config& config, const CAuthInfo& info, FormParams params) {
    const std::string path = "/services/rest/";
    const OAuthSigner signer(config.apiKey, config.sharedSecret, info.token, info.tokenSecret);
    // The signature covers the full address including the API base, while the returned path leaves
    // the base out for RestGet. An empty result means that signing failed.
    if (!signer.Sign("GET", config.apiBase() + path, params))
        return {};
    return path + "?" + FormEncode(params);
}

bool CheckAccessToken(CAuthInfo& info, const Config& config) {
    if (info.token.empty())
        return false;
    const std::string path = SignedRestPath(config, info, {{"method", "flickr.test.login"}});
    CRestClient client(config);
    if (path.empty() || !client.RestGet(path))
        return false;
    CXmlDocument document;
    // The successful call already proves the token, so an answer that cannot be parsed still
    // counts as valid; only the user's id and name stay unchanged.
    if (!document.LoadXml(client.GetAnswerText()))
        return true;
    if (const auto users = document.SelectNodes("*/user")) {
        if (const auto user = users->GetItem(0)) {
            info.userId = user->GetAttribute("id");
            if (const auto children = user->GetChildren()) {
                if (const auto name = CXmlNode::FindChild(*children, "username"))
                    info.userName = name->GetText();
            }
        }
    }
    return true;
}

OAuthOutcome ExchangeLegacyToken(const std::string& legacyToken, const Config& config, CAuthInfo& info) {
    OAuthOutcome outcome;
    const std::string method = "flickr.auth.oauth.getAccessToken";
    // Same scheme as in GetPostedTime: the secret, then names and raw values in alphabetical
    // order, so "auth_token" precedes "method".
    const std::string sig = MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "auth_token" +
                                       legacyToken + "method" + method);
    CRestClient client(config);
    const bool ok =
        client.RestGet("/services/rest/?method=" + method + "&api_key=" + queryValue(config.apiKey) +
                       "&auth_token=" + queryValue(legacyToken) + "&api_sig=" + sig);
    // Set before `ok` is looked at, so a refusal by the service counts as answered. A lost
    // connection, or a status still at 0, does not.
    outcome.answered = client.GetTransportError() == TransportError::None && client.GetStatus() != 0;
    if (!ok) {
        outcome.message = client.GetErrorText();
        return outcome;
    }
    CXmlDocument document;
    // Collected in locals so that `info` changes only when both halves have been found.
    std::string token;
    std::string secret;
    if (document.LoadXml(client.GetAnswerText())) {
        if (const auto auths = document.SelectNodes("*/auth")) {
            if (const auto auth = auths->GetItem(0)) {
                if (const auto children = auth->GetChildren()) {
                    if (const auto access = CXmlNode::FindChild(*children, "access_token")) {
                        token = access->GetAttribute("oauth_token");
                        secret = access->GetAttribute("oauth_token_secret");
                    }
                }
            }
        }
    }
    if (token.empty() || secret.empty()) {
        outcome.message = "an unexpected answer";
        return outcome;
    }
    // Only the token pair is set here; the user's id and name keep their values, and
    // CheckAccessToken can fill them in.
    info.token = token;
    info.tokenSecret = secret;
    outcome.ok = true;
    return outcome;
}

void LoadStoredAccessToken(CAuthInfo& info, std::string& legacyToken, TokenStore& store) {
    const auto text = store.Load();
    const auto stored = text ? StoredToken::Parse(*text) : std::nullopt;
    if (!stored)
        return;
    // At most one of the two outputs is written: an OAuth entry goes into `info`, and a token of
    // the other mode into `legacyToken`, as ExchangeLegacyToken expects it. With nothing stored,
    // or text that does not parse, both keep what they held.
    if (stored->mode == AuthMode::OAuth) {
        info.token = stored->token;
        info.tokenSecret = stored->secret;
    } else {
        legacyToken = stored->token;
    }
}

bool StoreAccessToken(const CAuthInfo& info, TokenStore& store) {
    // Half a pair could not sign anything later, so it is refused before the store is touched and
    // an earlier entry survives.
    if (info.token.empty() || info.tokenSecret.empty())
        return false;
    return store.Store(StoredToken{AuthMode::OAuth, info.token, info.tokenSecret}.Serialize());
}

} // namespace tessaport
