/*
 * Tests how a plain token left in the registry is taken over: the token store reads it, keeps it
 * in its own place and removes the registry value, while other values of the key survive. The
 * fixture confines settings and token file to a temporary directory and writes values straight
 * through the registry layer.
 */
#include "uploader/RegistryLegacyToken.h"

#include "TempDir.h"
#include "platform/registry/RegistryKey.h"
#include "uploader/TokenStore.h"

#include <gtest/gtest.h>

namespace {

using platform::Hive;
using platform::RegistryKey;
using testing_support::ScopedEnv;
using testing_support::TempDir;

const char* const kKey = "Software\\Norvane\\Lumetra Pro\\2.5";

class RegistryLegacyTokenTest : public ::testing::Test {
protected:
    // Also leaves a neighbouring value, which shows whether removing the token harms the rest of
    // the key.
    void writeValue(const platform::RegistryValue& value) {
        auto key = RegistryKey::openForWriting(Hive::CurrentUser, kKey);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->writeValue(value));
        ASSERT_TRUE(key->writeText("lang", "keep me"));
    }

    // A missing key and a missing value both come back as nullopt.
    std::optional<platform::RegistryValue> readValue(const char* name) const {
        const auto key = RegistryKey::openForReading(Hive::CurrentUser, kKey);
        return key ? key->readValue(name) : std::nullopt;
    }

    // Must stay the first member, because the initialisers of the two below build their paths from
    // it.
    TempDir dir_;
    ScopedEnv settings_{"LUMETRA_PRO_CONFIG_DIR", dir_.file("settings")};
    // No bus listens at this path, so a store that needs the session bus is out of reach and the
    // token lands in the file.
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.file("no-bus")};
};

TEST_F(RegistryLegacyTokenTest, PlainTokenIsReadOnceThenKeptProtected) {
    writeValue({"token", platform::ValueKind::Text, 0, "72157-plain"});
    tessaport::TokenStore store("2.5", "tester", dir_.file("token-file"),
                                std::make_unique<tessaport::RegistryLegacyToken>("2.5"));
    EXPECT_EQ(store.Load(), "72157-plain");
    EXPECT_EQ(store.LastPlace(), tessaport::TokenStore::Place::File);
    EXPECT_EQ(readValue("token"), std::nullopt);
    // The rest of the key is untouched.
    ASSERT_TRUE(readValue("lang"));
    EXPECT_EQ(readValue("lang")->text, "keep me");
    EXPECT_EQ(store.Fallback().Read(), "72157-plain");
}

TEST_F(RegistryLegacyTokenTest, OnlyANonEmptyTextCounts) {
    const tessaport::RegistryLegacyToken legacy("2.5");
    EXPECT_EQ(legacy.Read(), std::nullopt);
    // Deleting counts as done when there was nothing to delete.
    EXPECT_TRUE(legacy.Delete());
    writeValue({"token", platform::ValueKind::Number, 7, ""});
    EXPECT_EQ(legacy.Read(), std::nullopt);
    writeValue({"token", platform::ValueKind::Text, 0, ""});
    EXPECT_EQ(legacy.Read(), std::nullopt);
    writeValue({"token", platform::ValueKind::Text, 0, "72157-plain"});
    EXPECT_EQ(legacy.Read(), "72157-plain");
    // The version is part of the key's path, so 2.4 does not see the token of 2.5.
    EXPECT_EQ(tessaport::RegistryLegacyToken("2.4").Read(), std::nullopt);
    EXPECT_TRUE(legacy.Delete());
    EXPECT_EQ(legacy.Read(), std::nullopt);
}

} // namespace
