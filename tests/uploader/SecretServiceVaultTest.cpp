// Runs only inside run_with_keyring.sh: a private session bus with an
// unlocked keyring daemon and a throwaway home.
#include "uploader/SecretServiceVault.h"

#include "TempDir.h"
#include "uploader/TokenStore.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using tessaport::SecretServiceVault;
using tessaport::TokenStore;

// Stands in for the plain-text token source of an earlier installation. It only points at an
// optional owned by the fixture, so each store made from it sees the same value and a test can
// watch Delete empty it; the optional has to outlive the stores.
class FakeLegacy : public tessaport::LegacyTokenSource {
public:
    explicit FakeLegacy(std::optional<std::string>* value) : value_(value) {}
    std::optional<std::string> Read() const override { return *value_; }
    bool Delete() const override {
        value_->reset();
        return true;
    }

private:
    std::optional<std::string>* value_;
};

class SecretServiceVaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TESSAPORT_KEYRING_TEST"))
            GTEST_SKIP() << "needs run_with_keyring.sh";
        // The looked-up value is ignored and only the outcome counts, so a daemon that does not
        // answer is reported here and the test body does not run.
        SecretServiceVault::Outcome outcome{};
        vault_.Lookup(outcome);
        ASSERT_EQ(outcome, SecretServiceVault::Outcome::Done) << "the keyring daemon does not answer";
    }
    void TearDown() override { vault_.Clear(); }

    // Each call builds a new store over the same fallback path and legacy_ value. What a second
    // store loads must therefore have been kept outside the first one, not in its memory.
    TokenStore makeStore() {
        return TokenStore("2.5", "tester", dir_.file("lumetra-pro/tessaport-token"),
                          std::make_unique<FakeLegacy>(&legacy_));
    }

    testing_support::TempDir dir_;
    std::optional<std::string> legacy_;
    // A direct view of the keyring, used to check what the store really wrote. It finds the
    // store's items only as long as product, version and user match the ones the store uses.
    SecretServiceVault vault_{"Lumetra Pro", "2.5", "tester"};
};

TEST_F(SecretServiceVaultTest, TokenRoundTripsThroughTheSecretService) {
    auto store = makeStore();
    ASSERT_TRUE(store.Store("72157-token"));
    EXPECT_EQ(store.LastPlace(), TokenStore::Place::SecretService);
    // The token must be in one place: once the keyring holds it, no copy may remain in the
    // fallback file.
    EXPECT_EQ(store.Fallback().Read(), std::nullopt);
    SecretServiceVault::Outcome outcome{};
    EXPECT_EQ(vault_.Lookup(outcome), "72157-token");

    auto again = makeStore();
    EXPECT_EQ(again.Load(), "72157-token");
    EXPECT_EQ(again.LastPlace(), TokenStore::Place::SecretService);
    // An item already exists here, so this checks that storing replaces it and that a later load
    // does not return the older token.
    ASSERT_TRUE(again.Store("72157-newer"));
    EXPECT_EQ(makeStore().Load(), "72157-newer");

    EXPECT_TRUE(again.Forget());
    EXPECT_EQ(vault_.Lookup(outcome), std::nullopt);
    EXPECT_EQ(makeStore().Load(), std::nullopt);
}

TEST_F(SecretServiceVaultTest, KeyedByProductVersionAndUser) {
    ASSERT_EQ(vault_.Store("72157-token"), SecretServiceVault::Outcome::Done);
    SecretServiceVault::Outcome outcome{};
    // The first three lookups each change one part of the key and must find nothing. The last
    // repeats the full key, which shows that the misses come from the key and not from a lost
    // item.
    EXPECT_EQ(SecretServiceVault("Lumetra Pro", "2.4", "tester").Lookup(outcome), std::nullopt);
    EXPECT_EQ(SecretServiceVault("Lumetra Pro", "2.5", "other").Lookup(outcome), std::nullopt);
    EXPECT_EQ(SecretServiceVault("Other", "2.5", "tester").Lookup(outcome), std::nullopt);
    EXPECT_EQ(SecretServiceVault("Lumetra Pro", "2.5", "tester").Lookup(outcome), "72157-token");
}

// The API credentials are an item of their own: keeping or forgetting one
// leaves the other alone, and the OAuth token keeps its secret with it.
TEST_F(SecretServiceVaultTest, CredentialsAndTokenAreSeparateItems) {
    ASSERT_TRUE(makeStore().Store("oauth1\n72157-at\nf00dface"));
    // Version and user are the same as in makeStore(), so in the keyring the item kind alone keeps
    // the two apart. There is no legacy source for credentials, hence the nullptr.
    TokenStore credentials("2.5", "tester", dir_.file("lumetra-pro/tessaport-credentials"), nullptr,
                           SecretServiceVault::Item::ApiCredentials);
    ASSERT_TRUE(credentials.Store("a1b5e4fc04c86051573fa19e4a73bcc4\nfdf23731507a0cac"));
    EXPECT_EQ(credentials.LastPlace(), TokenStore::Place::SecretService);
    EXPECT_EQ(makeStore().Load(), "oauth1\n72157-at\nf00dface");
    EXPECT_TRUE(makeStore().Forget());
    EXPECT_EQ(credentials.Load(), "a1b5e4fc04c86051573fa19e4a73bcc4\nfdf23731507a0cac");
    EXPECT_TRUE(credentials.Forget());
    EXPECT_EQ(credentials.Load(), std::nullopt);
}

TEST_F(SecretServiceVaultTest, FallbackFileMovesIntoTheSecretService) {
    // Written directly through TokenFile, past the store, so the keyring is still empty when Load
    // runs. Load has to return the token, move it and remove the file.
    ASSERT_TRUE(tessaport::TokenFile(dir_.file("lumetra-pro/tessaport-token")).Write("72157-from-file"));
    auto store = makeStore();
    EXPECT_EQ(store.Load(), "72157-from-file");
    EXPECT_EQ(store.LastPlace(), TokenStore::Place::SecretService);
    EXPECT_EQ(store.Fallback().Read(), std::nullopt);
    SecretServiceVault::Outcome outcome{};
    EXPECT_EQ(vault_.Lookup(outcome), "72157-from-file");
}

TEST_F(SecretServiceVaultTest, PlainTokenOfAnEarlierInstallationMovesIntoTheSecretService) {
    legacy_ = "72157-plain";
    auto store = makeStore();
    EXPECT_EQ(store.Load(), "72157-plain");
    // Reset through FakeLegacy::Delete, so the plain copy is gone once the keyring has the token.
    EXPECT_EQ(legacy_, std::nullopt);
    SecretServiceVault::Outcome outcome{};
    EXPECT_EQ(vault_.Lookup(outcome), "72157-plain");
    EXPECT_EQ(store.Fallback().Read(), std::nullopt);
}

} // namespace
