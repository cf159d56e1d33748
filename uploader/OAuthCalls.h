#pragma once
// The calls of the OAuth 1.0a sign-in and the REST calls signed with its
// access token. All run on the user-interface thread.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"
#include "uploader/FormEncoding.h"

#include <string>

namespace tessaport {

class TokenStore;

/// The temporary credentials of a sign-in in progress.
struct TemporaryCredentials {
    std::string token;
    std::string secret; ///< never logged or shown
};

/// How a call of the sign-in ended.
struct OAuthOutcome {
    bool ok = false;
    /// The service answered (a refusal is final); false when it could not
    /// be reached.
    bool answered = false;
    /// On failure, what the service said (or why there is no answer), for
    /// the user; never holds a secret.
    std::string message;
};

/// Asks for temporary credentials with `callback` (the loopback address, or
/// "oob"); fills `out` on success.
OAuthOutcome RequestTemporaryCredentials(const Config& config, const std::string& callback,
                                         TemporaryCredentials& out);
/// The page where the user grants write access for `temporary`.
std::string AuthorizationAddress(const Config& config, const TemporaryCredentials& temporary);
/// Exchanges `temporary` and `verifier` for the access token: token, its
/// secret, user id and name go into `info`.
OAuthOutcome RequestAccessToken(const Config& config, const TemporaryCredentials& temporary,
                                const std::string& verifier, CAuthInfo& info);
/// The verifier in what the user pasted: the code itself, or the whole
/// address the browser could not open (its oauth_verifier).
std::string VerifierOf(const std::string& pasted);

/// "/services/rest/?..." for a GET of `params` on the API host, signed with
/// `info`'s access token.
std::string SignedRestPath(const Config& config, const CAuthInfo& info, FormParams params);
/// flickr.test.login with `info`'s access token: true when the service
/// accepts it; then user id and name are taken from the answer. False
/// without a request when there is no token.
bool CheckAccessToken(CAuthInfo& info, const Config& config);
/// Exchanges a token of the legacy sign-in for an access token where the
/// service offers that (flickr.auth.oauth.getAccessToken); fills token and
/// secret of `info`.
OAuthOutcome ExchangeLegacyToken(const std::string& legacyToken, const Config& config, CAuthInfo& info);

/// The stored token: an OAuth token into `info` (token and secret), a
/// legacy one into `legacyToken`; what is missing stays empty.
void LoadStoredAccessToken(CAuthInfo& info, std::string& legacyToken, TokenStore& store);
/// Keeps `info`'s access token and secret for later runs; false when it
/// could not be kept.
bool StoreAccessToken(const CAuthInfo& info, TokenStore& store);

} // namespace tessaport
