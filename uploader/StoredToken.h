#pragma once
// What the token store keeps: the token of one sign-in mode, with its
// secret for OAuth.

#include "uploader/Config.h"

#include <optional>
#include <string>

namespace tessaport {

struct StoredToken {
    AuthMode mode = AuthMode::Legacy;
    std::string token;
    std::string secret; ///< OAuth only

    /// The stored text: a legacy token as it is (as earlier versions kept
    /// it); an OAuth token as "oauth1", token and secret on three lines.
    std::string Serialize() const;
    /// The token of a stored text; nullopt when it is none of the two forms.
    static std::optional<StoredToken> Parse(const std::string& text);
};

} // namespace tessaport
