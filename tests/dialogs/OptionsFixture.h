#pragma once
// A throwaway user whose settings root the option tests fill and read back
// through CMyRegistry.

#include "platform/registry/RegistryKey.h"
#include "settings/CMyRegistry.h"
#include "settings/SettingsFixture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class OptionsFixture : public SettingsFixture {
protected:
    /// The default output folder of this user.
    std::string defaultFolder() const { return dir.str() + "/Pictures/Lumetra Pro"; }

    /// Writes numbers and texts into the settings root, creating it.
    static void storeNumber(const std::string& name, std::uint32_t value) {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        ASSERT_TRUE(reg.writeNumber(name, value));
    }
    static void storeText(const std::string& name, const std::string& value) {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        ASSERT_TRUE(reg.writeText(name, value));
    }
    static void createRoot() {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
    }

    /// A stored number, or -12345 when it is absent.
    static std::int64_t number(const std::string& name) {
        settings::CMyRegistry reg;
        std::uint32_t value = 0;
        if (!reg.openForReading() || !reg.readNumber(name, value))
            return -12345;
        return static_cast<std::int32_t>(value);
    }
    static std::string text(const std::string& name) {
        settings::CMyRegistry reg;
        return reg.openForReading() ? reg.readText(name, settings::CMyRegistry::kPathCapacity) : "<no root>";
    }
    /// Names of all values below the settings root, sorted.
    static std::vector<std::string> storedNames() {
        settings::CMyRegistry reg;
        std::vector<std::string> names;
        auto key = platform::RegistryKey::openForReading(platform::Hive::CurrentUser, reg.keyPath());
        if (!key)
            return names;
        for (const auto& v : key->values())
            names.push_back(v.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool rootExists() {
        settings::CMyRegistry reg;
        return reg.openForReading();
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Makes the settings store unwritable: its folder lies below a plain file.
    void blockStore() {
        writeFile(dir.file("plain"), "x");
        blocked_.emplace("LUMETRA_PRO_CONFIG_DIR", dir.file("plain") + "/cfg");
    }

private:
    std::optional<ScopedEnv> blocked_;
};

} // namespace testing_support
