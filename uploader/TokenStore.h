#pragma once
// Keeps a secret of tessaport between runs, protected for the current user:
// in the Secret Service, or where none answers, in a file only the user may
// read. A plain-text upload token of an earlier installation is taken over
// once.

#include "uploader/LegacyTokenSource.h"
#include "uploader/SecretServiceVault.h"
#include "uploader/TokenFile.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaport {

class TokenStore {
public:
    /// Where the last successful Load or Store found or put the token.
    enum class Place { Nowhere, SecretService, File };

    /// A store for product version `version` and user `user`, with the
    /// fallback file at `fallbackPath`; `legacy` may be null.
    TokenStore(const std::string& version, const std::string& user, std::string fallbackPath,
               std::unique_ptr<LegacyTokenSource> legacy,
               SecretServiceVault::Item item = SecretServiceVault::Item::UploadToken);

    /// The store of the current user: this build's version, the login name,
    /// <config folder>/lumetra-pro/tessaport-token, the settings store's
    /// plain-text value.
    static TokenStore ForCurrentUser();
    /// The current user's store of the API key and secret (no earlier
    /// plain-text form): <config folder>/lumetra-pro/tessaport-credentials
    /// where no Secret Service answers.
    static TokenStore ApiCredentialsOfCurrentUser();

    /// The stored token, or nullopt when there is none or it is unreadable.
    std::optional<std::string> Load();
    /// Keeps `token`; an empty token forgets. False when it could not be kept.
    bool Store(const std::string& token);
    /// Deletes every stored copy; false when one could not be deleted.
    bool Forget();

    Place LastPlace() const { return lastPlace_; }
    const TokenFile& Fallback() const { return file_; }

private:
    void WarnFallback() const;

    SecretServiceVault vault_;
    TokenFile file_;
    std::unique_ptr<LegacyTokenSource> legacy_;
    SecretServiceVault::Item item_;
    Place lastPlace_ = Place::Nowhere;
};

} // namespace tessaport
