#include "uploader/Config.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

tessaport::Config validConfig() {
    tessaport::Config config;
    config.apiHost = "api.example.test";
    config.webHost = "www.example.test";
    config.apiKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    config.sharedSecret = "f00dfacecafe1234";
    return config;
}

TEST(ConfigTest, DefaultsToHttpsAndTheSpecifiedSendTimeout) {
    const tessaport::Config config;
    EXPECT_EQ(config.scheme, "https");
    EXPECT_EQ(config.sendTimeoutMs, 15000);
    EXPECT_EQ(validConfig().apiBase(), "https://api.example.test");
}

TEST(ConfigTest, ReadsKeyValueLinesAndSkipsCommentsAndBadLines) {
    TempDir dir;
    writeFile(dir.file("t.conf"), "# comment\n"
                                  "\n"
                                  "  api_host =  api.example.test:8080  \r\n"
                                  "scheme=http\n"
                                  "scheme=gopher\n"
                                  "no equals sign\n"
                                  "unknown_key=1\n"
                                  "receive_timeout_ms=1500\n"
                                  "send_timeout_ms=-3\n"
                                  "api_key=a1b2c3d4e5f60718293a4b5c6d7e8f90\n");
    tessaport::Config config;
    ASSERT_TRUE(config.mergeFile(dir.file("t.conf")));
    EXPECT_EQ(config.apiHost, "api.example.test:8080");
    EXPECT_EQ(config.scheme, "http");
    EXPECT_EQ(config.receiveTimeoutMs, 1500);
    EXPECT_EQ(config.sendTimeoutMs, 15000);
    EXPECT_EQ(config.apiKey, "a1b2c3d4e5f60718293a4b5c6d7e8f90");
    EXPECT_FALSE(config.mergeFile(dir.file("missing.conf")));
}

TEST(ConfigTest, ReportsUnusableSettings) {
    EXPECT_TRUE(validConfig().problems().empty());
    const struct {
        const char* key;
        const char* value;
    } bad[] = {
        {"api_host", "evil.test/x?y="},
        {"api_host", "user@evil.test"},
        {"api_host", ""},
        {"web_host", "www.example.test/path"},
        {"api_key", "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
        {"api_key", "a1b2"},
        {"shared_secret", "f00dfacecafe12345"},
        {"shared_secret", "g00dfacecafe1234"},
        {"signin_page", "https://x.test/a b"},
    };
    for (const auto& b : bad) {
        tessaport::Config config = validConfig();
        config.set(b.key, b.value);
        EXPECT_FALSE(config.problems().empty()) << b.key << "=" << b.value;
    }
}

TEST(ConfigTest, LayersShippedUserAndEnvironmentSettings) {
    TempDir dir;
    const ScopedEnv home("XDG_CONFIG_HOME", dir.str());
    std::filesystem::create_directories(dir.path() / "lumetra-pro");
    writeFile(tessaport::Config::userFile(), "api_host=user.example.test\nweb_host=www.user.example.test\n");
    {
        const ScopedEnv named("TESSAPORT_API_HOST", "env.example.test");
        const auto config = tessaport::Config::load();
        EXPECT_EQ(config.apiHost, "env.example.test");
        EXPECT_EQ(config.webHost, "www.user.example.test");
        // Not set by the user: from the file shipped beside the program.
        EXPECT_EQ(config.scheme, "https");
        EXPECT_EQ(config.apiKey.size(), 32u);
    }
    writeFile(dir.file("other.conf"), "api_host=other.example.test\n");
    const ScopedEnv other("TESSAPORT_CONFIG", dir.file("other.conf"));
    const ScopedEnv secret("TESSAPORT_SHARED_SECRET", "0000111122223333");
    const auto config = tessaport::Config::load();
    EXPECT_EQ(config.apiHost, "other.example.test");
    EXPECT_EQ(config.webHost, "www.flickr.com");
    EXPECT_EQ(config.sharedSecret, "0000111122223333");
}

TEST(ConfigTest, ShippedFileIsCompleteAndUsesHttps) {
    tessaport::Config config;
    ASSERT_TRUE(config.mergeFile(tessaport::Config::shippedFile()));
    EXPECT_TRUE(config.problems().empty());
    EXPECT_EQ(config.scheme, "https");
    EXPECT_FALSE(config.signInPage.empty());
}

} // namespace
