#pragma once
// The installation's API key and secret as `tessaport --set-credentials`
// keeps them in the protected store: never in a settings file.

#include <optional>
#include <string>

namespace tessaport {

struct ApiCredentials {
    std::string key;    ///< 32 lowercase hexadecimal digits
    std::string secret; ///< 16 lowercase hexadecimal digits

    /// True when both have the service's formats.
    bool Valid() const;
    /// The text kept in the store: key, a line end, secret.
    std::string Serialize() const;
    /// The credentials of a stored text; nullopt when it is not one.
    static std::optional<ApiCredentials> Parse(const std::string& text);

    static bool IsKey(const std::string& text);
    static bool IsSecret(const std::string& text);
};

} // namespace tessaport
