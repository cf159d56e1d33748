#pragma once
// Signs requests as OAuth 1.0a (RFC 5849) asks, with HMAC-SHA1: the
// client's key and secret together with a token and its secret (empty
// while the temporary credentials are requested).

#include "uploader/FormEncoding.h"

#include <string>
#include <string_view>

namespace tessaport {

class OAuthSigner {
public:
    /// A signer for the client `consumerKey`/`consumerSecret` and the token
    /// `token`/`tokenSecret` (both may be empty).
    OAuthSigner(std::string consumerKey, std::string consumerSecret, std::string token = {},
                std::string tokenSecret = {});

    /// The base string URI of `url`: scheme and host in lower case, the
    /// port only when it is not the scheme's default, the path ("/" when
    /// empty), no query or fragment.
    static std::string BaseStringUri(const std::string& url);
    /// The signature base string: the method in upper case, the encoded
    /// base string URI and the encoded, sorted parameters, joined by '&'.
    /// `params` are the request's decoded parameters without
    /// "oauth_signature".
    static std::string BaseString(std::string_view method, const std::string& url, const FormParams& params);
    /// HMAC-SHA1 of `text` under `key`, in base64; empty when the library fails.
    static std::string HmacSha1(std::string_view key, std::string_view text);
    /// 16 bytes from the system's secure random source as 32 hexadecimal
    /// digits; empty when no such source answers.
    static std::string NewNonce();

    /// The signature of a request with `params` (as BaseString takes them).
    std::string Signature(std::string_view method, const std::string& url, const FormParams& params) const;

    /// Adds the protocol parameters oauth_consumer_key, oauth_nonce,
    /// oauth_signature_method, oauth_timestamp, oauth_token (when there is a
    /// token) and oauth_version to `params`, then oauth_signature over all
    /// of them. `params` holds the request's other query or form
    /// parameters. False (nothing added) when no nonce can be made.
    bool Sign(std::string_view method, const std::string& url, FormParams& params) const;
    /// The same with a given nonce and timestamp.
    bool Sign(std::string_view method, const std::string& url, FormParams& params, const std::string& nonce,
              const std::string& timestamp) const;

private:
    std::string consumerKey_;
    std::string consumerSecret_;
    std::string token_;
    std::string tokenSecret_;
};

} // namespace tessaport
