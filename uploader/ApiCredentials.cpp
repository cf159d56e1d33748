/*
 * Checks the format of an API key and secret and turns the pair into one stored text and back.
 */
#include "uploader/ApiCredentials.h"

namespace tessaport {

namespace {

// Uppercase digits are refused, as is any other length, including an empty text.
bool isLowerHex(const std::string& text, std::size_t length) {
    if (text.size() != length)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

bool ApiCredentials::IsKey(const std::string& text) {
    return isLowerHex(text, 32);
}

bool ApiCredentials::IsSecret(const std::string& text) {
    return isLowerHex(text, 16);
}

bool ApiCredentials::Valid() const {
    return IsKey(key) && IsSecret(secret);
}

std::string ApiCredentials::Serialize() const {
    return key + "\n" + secret;
}

std::optional<ApiCredentials> ApiCredentials::Parse(const std::string& text) {
    const auto lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return std::nullopt;
    // All that follows the first line end is the secret, so a stored text with a further line end
    // yields 17 characters and is rejected.
    ApiCredentials credentials{text.substr(0, lineEnd), text.substr(lineEnd + 1)};
    if (!credentials.Valid())
        return std::nullopt;
    return credentials;
}

} // namespace tessaport
