/*
 * Converts a token to and from its stored text, where a leading tag line tells the OAuth form from
 * a bare legacy token.
 */
#include "uploader/StoredToken.h"

namespace tessaport {

namespace {

constexpr const char* kOAuthTag = "oauth1\n";

bool isOneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

} // namespace

std::string StoredToken::Serialize() const {
    if (mode == AuthMode::Legacy)
        return token;
    return kOAuthTag + token + "\n" + secret;
}

std::optional<StoredToken> StoredToken::Parse(const std::string& text) {
    const std::string tag = kOAuthTag;
    if (text.compare(0, tag.size(), tag) == 0) {
        const std::string rest = text.substr(tag.size());
        const auto lineEnd = rest.find('\n');
        if (lineEnd == std::string::npos)
            return std::nullopt;
        StoredToken stored{AuthMode::OAuth, rest.substr(0, lineEnd), rest.substr(lineEnd + 1)};
        // The secret is all that follows the token's line, so a fourth line or a trailing line
        // break makes the text invalid.
        if (!isOneLine(stored.token) || !isOneLine(stored.secret))
            return std::nullopt;
        return stored;
    }
    // A legacy token must be a single line without any line break.
    if (!isOneLine(text))
        return std::nullopt;
    return StoredToken{AuthMode::Legacy, text, {}};
}

} // namespace tessaport
