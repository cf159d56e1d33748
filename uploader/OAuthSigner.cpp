/*
 * Turns a request's method, address and parameters into an OAuth 1.0a signature and appends it to
 * the parameters. The short Sign makes a nonce and a timestamp and hands over to the long one,
 * which has Signature compute the value. Signature keys HmacSha1 with the two secrets and feeds it
 * the text of BaseString, which relies on BaseStringUri for the address. A failure travels up as
 * an empty string and becomes false in Sign, with the caller's parameters unchanged.
 */
#include "uploader/OAuthSigner.h"

#include "uploader/QueryValue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace tessaport {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string uppered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

} // namespace

OAuthSigner::OAuthSigner(std::string consumerKey, std::string consumerSecret, std::string token,
                         std::string tokenSecret)
    : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)),
      token_(std::move(token)), tokenSecret_(std::move(tokenSecret)) {}

std::string OAuthSigner::BaseStringUri(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const std::string scheme = lowered(url.substr(0, schemeEnd));
    const std::string rest = url.substr(schemeEnd + 3);
    // Without a path, query or fragment this is npos, and the authority below is then all of rest.
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string authority = lowered(rest.substr(0, authorityEnd));
    std::string path = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty())
        path = "/";
    // The default port is left out, any other kept; "]" guards an IPv6 host.
    const auto colon = authority.rfind(':');
    // In "[::1]" a "]" follows the last colon, so nothing is cut; in "[::1]:443" none does, and
    // under https the port goes. A bare colon as in "host:" is dropped too.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443") || port.empty())
            authority.erase(colon);
    }
    return scheme + "://" + authority + path;
}

std::string OAuthSigner::BaseString(std::string_view method, const std::string& url,
                                    const FormParams& params) {
    // Sorted by encoded name, then encoded value.
    std::vector<std::pair<std::string, std::string>> encoded;
    // Encoding comes before sorting because it changes the order: ":" sorts after "1", but its
    // encoded form "%3A" sorts before it.
    encoded.reserve(params.size());
    for (const auto& [name, value] : params) {
        if (name != "oauth_signature")
            encoded.emplace_back(queryValue(name), queryValue(value));
    }
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [name, value] : encoded) {
        if (!normalized.empty())
            normalized.push_back('&');
        normalized += name + "=" + value;
    }
    // The parameters are encoded a second time here, so their own '&' and '=' cannot be taken for
    // the separators of the three parts. A space in a value ends up as "%2520".
    return queryValue(uppered(method)) + "&" + queryValue(BaseStringUri(url)) + "&" + queryValue(normalized);
}

std::string OAuthSigner::HmacSha1(std::string_view key, std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length))
        return {};
    // Base64 writes four characters for each started group of three bytes, and EVP_EncodeBlock
    // adds a zero byte that it does not count. The 20 bytes of SHA-1 give 28 characters.
    std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
    const int written = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(written));
}

std::string OAuthSigner::NewNonce() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0f]);
    }
    return text;
}

std::string OAuthSigner::Signature(std::string_view method, const std::string& url,
                                   const FormParams& params) const {
    // The '&' stays when the token secret is empty, so the key then ends in it.
    return HmacSha1(queryValue(consumerSecret_) + "&" + queryValue(tokenSecret_),
                    BaseString(method, url, params));
}

bool OAuthSigner::Sign(std::string_view method, const std::string& url, FormParams& params) const {
    const std::string nonce = NewNonce();
    if (nonce.empty())
        return false;
    return Sign(method, url, params, nonce, std::to_string(static_cast<long long>(std::time(nullptr))));
}

bool OAuthSigner::Sign(std::string_view method, const std::string& url, FormParams& params,
                       const std::string& nonce, const std::string& timestamp) const {
    // Works on a copy, so that a failed signature leaves `params` as it was.
    FormParams signedParams = params;
    signedParams.emplace_back("oauth_consumer_key", consumerKey_);
    signedParams.emplace_back("oauth_nonce", nonce);
    signedParams.emplace_back("oauth_signature_method", "HMAC-SHA1");
    signedParams.emplace_back("oauth_timestamp", timestamp);
    if (!token_.empty())
        signedParams.emplace_back("oauth_token", token_);
    signedParams.emplace_back("oauth_version", "1.0");
    const std::string signature = Signature(method, url, signedParams);
    if (signature.empty())
        return false;
    // Added after signing, since a signature cannot cover itself.
    signedParams.emplace_back("oauth_signature", signature);
    params = std::move(signedParams);
    return true;
}

} // namespace tessaport
