/*
 * Makes the signed calls of the legacy sign-in and keeps their results in a CAuthInfo. RequestFrob
 * fills the frob, AuthorizationPage puts it into the address the user visits, and RequestToken
 * then trades it for a token. CheckToken and RequestToken both pass their answers to
 * ReadAuthAnswer. Signatures are built from the raw values, while the query carries them through
 * queryValue.
 */
#include "uploader/AuthCalls.h"

#include "uploader/CRestClient.h"
#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"
#include "uploader/MakeApiSig.h"
#include "uploader/QueryValue.h"
#include "uploader/StoredToken.h"
#include "uploader/TokenStore.h"

using tessaport::queryValue;

void LoadStoredToken(CAuthInfo& info, tessaport::TokenStore& store) {
    // A token of the OAuth sign-in is no token of this one.
    const auto text = store.Load();
    const auto stored = text ? tessaport::StoredToken::Parse(*text) : std::nullopt;
    // Anything but a legacy token, a missing or unparsable text included, empties info.token
    // rather than leaving an earlier value.
    info.token = stored && stored->mode == tessaport::AuthMode::Legacy ? stored->token : std::string();
}

bool StoreToken(const CAuthInfo& info, tessaport::TokenStore& store) {
    return store.Store(info.token);
}

bool ForgetToken(tessaport::TokenStore& store) {
    return store.Forget();
}

// Goes down from the first "auth" element to its children and returns at the first missing level,
// before anything has been written.
void ReadAuthAnswer(CAuthInfo& info, const CXmlDocument& document) {
    const auto auths = document.SelectNodes("*/auth");
    if (!auths)
        return;
    const auto auth = auths->GetItem(0);
    if (!auth)
        return;
    const auto children = auth->GetChildren();
    if (!children)
        return;
    if (const auto token = CXmlNode::FindChild(*children, "token"))
        info.token = token->GetText();
    if (const auto user = CXmlNode::FindChild(*children, "user")) {
        info.userId = user->GetAttribute("nsid");
        info.userName = user->GetAttribute("username");
    }
}

bool CheckToken(CAuthInfo& info, const tessaport::Config& config) {
    if (info.token.empty())
        return false;
    // The signed text is the secret followed by the parameters in alphabetical order, names and
    // values joined without separators. With secret S, key K and token T it reads
    // Sapi_keyKauth_tokenTmethodflickr.auth.checkToken. A parameter added to the query must be
    // added here too, in its sorted place.
    const std::string sig = MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "auth_token" +
                                       info.token + "methodflickr.auth.checkToken");
    CRestClient client(config);
    const bool ok =
        client.RestGet("/services/rest/?method=flickr.auth.checkToken&api_key=" + queryValue(config.apiKey) +
                       "&auth_token=" + queryValue(info.token) + "&api_sig=" + sig);
    if (ok) {
        CXmlDocument document;
        if (document.LoadXml(client.GetAnswerText()))
            ReadAuthAnswer(info, document);
    }
    // The result is that of the request alone; an answer that does not load as XML still gives
    // true and leaves the names as they were.
    return ok;
}

bool RequestFrob(CAuthInfo& info, const tessaport::Config& config) {
    // There is no token or frob yet, so only the key and the method are signed.
    const std::string sig =
        MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "methodflickr.auth.getFrob");
    CRestClient client(config);
    if (!client.RestGet("/services/rest/?api_key=" + queryValue(config.apiKey) + "&api_sig=" + sig +
                        "&method=flickr.auth.getFrob"))
        return false;
    CXmlDocument document;
    if (!document.LoadXml(client.GetAnswerText()))
        return false;
    // With two children holding "x" and "y", info.frob ends as "y"; with none it keeps its former
    // value.
    if (const auto children = document.GetChildren()) {
        // Every child in turn: the last one's text remains.
        for (std::size_t i = 0; i < children->GetCount(); ++i) {
            if (const auto child = children->GetItem(i))
                info.frob = child->GetText();
        }
    }
    return true;
}

bool RequestToken(CAuthInfo& info, const tessaport::Config& config) {
    // Sorted again: "frob" stands between "api_key" and "method".
    const std::string sig = MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "frob" + info.frob +
                                       "methodflickr.auth.getToken");
    CRestClient client(config);
    const bool ok =
        client.RestGet("/services/rest/?method=flickr.auth.getToken&api_key=" + queryValue(config.apiKey) +
                       "&api_sig=" + sig + "&frob=" + queryValue(info.frob));
    if (ok) {
        CXmlDocument document;
        if (document.LoadXml(client.GetAnswerText()))
            ReadAuthAnswer(info, document);
    }
    return ok;
}

std::string AuthorizationPage(const CAuthInfo& info, const tessaport::Config& config) {
    // The page takes no method parameter; "perms" with the value "write" closes the signed text,
    // and both must match the query below.
    const std::string sig =
        MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "frob" + info.frob + "permswrite");
    return config.webHost + "/services/auth/?api_key=" + queryValue(config.apiKey) +
           "&perms=write&frob=" + queryValue(info.frob) + "&api_sig=" + sig;
}
