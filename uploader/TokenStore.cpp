/*
 * Decides where a secret lives: the Secret Service comes first, the private file second. Load also
 * moves secrets towards the better place, first a legacy plain-text token and then one left in the
 * file. In each move the old copy is deleted after the new one has been written, so a failure in
 * between loses nothing. lastPlace_ records the result of the latest call.
 */
#include "uploader/TokenStore.h"

#include "platform/folders/UserFolders.h"
#include "uploader/RegistryLegacyToken.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tessaport {

namespace {

constexpr const char* kProduct = "Lumetra Pro";

std::string loginName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with `found` null means that the user has no entry. The name points into
    // `buffer` and is copied into the returned string before that is freed.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace

TokenStore::TokenStore(const std::string& version, const std::string& user, std::string fallbackPath,
                       std::unique_ptr<LegacyTokenSource> legacy, SecretServiceVault::Item item)
    : vault_(kProduct, version, user, item), file_(std::move(fallbackPath)), legacy_(std::move(legacy)),
      item_(item) {}

TokenStore TokenStore::ForCurrentUser() {
    return TokenStore(LUMETRA_PRO_VERSION, loginName(),
                      platform::configFolder() + "/lumetra-pro/tessaport-token",
                      std::make_unique<RegistryLegacyToken>(LUMETRA_PRO_VERSION));
}

TokenStore TokenStore::ApiCredentialsOfCurrentUser() {
    return TokenStore(LUMETRA_PRO_VERSION, loginName(),
                      platform::configFolder() + "/lumetra-pro/tessaport-credentials", nullptr,
                      SecretServiceVault::Item::ApiCredentials);
}

void TokenStore::WarnFallback() const {
    static std::atomic<bool> warned[2] = {false, false};
    const bool token = item_ == SecretServiceVault::Item::UploadToken;
    // exchange returns the previous value, so one caller per kind of secret prints the warning,
    // even when several threads arrive together.
    if (!warned[token ? 0 : 1].exchange(true)) {
        std::fprintf(stderr,
                     "tessaport: no Secret Service is available; %s kept in %s, readable by you only\n",
                     token ? "the upload token is" : "the API key and secret are", file_.path().c_str());
    }
}

std::optional<std::string> TokenStore::Load() {
    lastPlace_ = Place::Nowhere;
    // A plain-text token of an earlier installation is the newest one there
    // is: it moves into the protected store, and the plain copy goes only
    // once that worked.
    if (legacy_) {
        if (auto plain = legacy_->Read()) {
            // Store sets lastPlace_. If it fails, the token is still returned, the place stays
            // Nowhere and the plain copy remains for the next Load.
            if (Store(*plain))
                legacy_->Delete();
            return plain;
        }
    }
    SecretServiceVault::Outcome outcome = SecretServiceVault::Outcome::Unavailable;
    auto token = vault_.Lookup(outcome);
    if (token && !token->empty()) {
        lastPlace_ = Place::SecretService;
        return token;
    }
    token = file_.Read();
    if (!token)
        return std::nullopt;
    // Done here means that the service answered without a usable token, so the file's copy can
    // move there. If the move fails, the file stays in use.
    if (outcome == SecretServiceVault::Outcome::Done) {
        // Kept in the file while no Secret Service ran; now there is one.
        if (vault_.Store(*token) == SecretServiceVault::Outcome::Done) {
            file_.Remove();
            lastPlace_ = Place::SecretService;
            return token;
        }
    }
    WarnFallback();
    lastPlace_ = Place::File;
    return token;
}

bool TokenStore::Store(const std::string& token) {
    // An empty text is not written, since Load treats an empty entry as none.
    if (token.empty())
        return Forget();
    if (vault_.Store(token) == SecretServiceVault::Outcome::Done) {
        // An older copy in the fallback file must not outlive this one.
        file_.Remove();
        lastPlace_ = Place::SecretService;
        return true;
    }
    WarnFallback();
    if (!file_.Write(token))
        return false;
    lastPlace_ = Place::File;
    return true;
}

bool TokenStore::Forget() {
    // Without a Secret Service there is nothing in it to clear.
    static_cast<void>(vault_.Clear());
    // Both results are taken before they are combined, so a file that cannot be removed does not
    // keep the legacy value from being deleted.
    const bool fileRemoved = file_.Remove();
    const bool legacyDeleted = !legacy_ || legacy_->Delete();
    lastPlace_ = Place::Nowhere;
    return fileRemoved && legacyDeleted;
}

} // namespace tessaport
