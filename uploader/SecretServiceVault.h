#pragma once
// A secret of tessaport (the upload token, the API credentials) in the
// desktop's Secret Service (libsecret), keyed by the product, its version
// and the user name.

#include <optional>
#include <string>

namespace tessaport {

class SecretServiceVault {
public:
    /// Outcome of a call: the service answered, or no Secret Service could
    /// be reached (no session bus, no provider, locked and no prompt).
    enum class Outcome { Done, Unavailable };
    /// Which secret: each has a schema and a label of its own.
    enum class Item { UploadToken, ApiCredentials };

    SecretServiceVault(std::string product, std::string version, std::string user,
                       Item item = Item::UploadToken);

    /// The stored token, or nullopt when there is none; `outcome` says
    /// whether the service could be asked at all.
    std::optional<std::string> Lookup(Outcome& outcome) const;
    Outcome Store(const std::string& token) const;
    Outcome Clear() const;

private:
    std::string product_;
    std::string version_;
    std::string user_;
    Item item_;
};

} // namespace tessaport
