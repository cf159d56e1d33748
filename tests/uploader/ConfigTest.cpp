/*
 * Checks how the uploader's settings are read, layered and judged. mergeFile() lays the lines of
 * one file over a Config and reports bad lines on stderr, load() stacks the shipped file, a user's
 * file, the stored credentials and the environment in rising order, and problems() lists what
 * makes the result unusable. The tests write small files into a temporary folder and point the
 * program at them through environment variables. ScopedEnv limits those variables to a block,
 * which matters because load() reads the environment at the moment it is called.
 */
#include "uploader/Config.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::FileError;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Replaces the whole file, and the temporary stream is closed before the function returns, so the
// text can be read at once. It makes no folders: callers create the parent first.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A Config in which problems() finds nothing, so a test can spoil one setting and know that the
// complaint is due to it. The upload host is left unset, which the test of uploadBase() builds on.
tessaport::Config validConfig(tessaport::AuthMode mode) {
    tessaport::Config config;
    config.auth = mode;
    config.apiHost = "api.example.test";
    config.webHost = "www.example.test";
    config.apiKey = "a1f21ceeaab95adb242958711c60b9f0";
    config.sharedSecret = "f00dfacecafe1234";
    config.requestTokenUrl = "https://www.example.test/services/oauth/request_token";
    config.authorizeUrl = "https://www.example.test/services/oauth/authorize";
    config.accessTokenUrl = "https://www.example.test/services/oauth/access_token";
    return config;
}

TEST(ConfigTest, DefaultsToHttpsOAuthAndTheSpecifiedSendTimeout) {
    const tessaport::Config config;
    EXPECT_EQ(config.scheme, "https");
    EXPECT_EQ(config.auth, tessaport::AuthMode::OAuth);
    EXPECT_EQ(config.sendTimeoutMs, 15000);
    // Small calls well under a minute, uploads a few minutes.
    EXPECT_LT(config.callDeadlineMs, 60000);
    // The range runs from 2 to 10 minutes, so the default can be tuned without touching this test.
    EXPECT_GE(config.uploadDeadlineMs, 120000);
    EXPECT_LE(config.uploadDeadlineMs, 600000);
    EXPECT_EQ(validConfig(tessaport::AuthMode::OAuth).apiBase(), "https://api.example.test");
}

TEST(ConfigTest, UploadsGoToTheUploadHostOnlyWithOAuth) {
    auto config = validConfig(tessaport::AuthMode::OAuth);
    // Without an upload host of its own, the upload goes to the API host.
    EXPECT_EQ(config.uploadBase(), "https://api.example.test");
    config.uploadHost = "up.example.test";
    EXPECT_EQ(config.uploadBase(), "https://up.example.test");
    config.auth = tessaport::AuthMode::Legacy;
    // The upload host is still set here; the legacy mode is what makes uploadBase() pass it over.
    EXPECT_EQ(config.uploadBase(), "https://api.example.test");
}

TEST(ConfigTest, ReadsKeyValueLinesAndSkipsCommentsAndBadLines) {
    TempDir dir;
    // Bad values follow good ones on purpose: "gopher" after "http" and "kerberos" after "legacy"
    // must leave the earlier value in place. The first setting has blanks around key and value and
    // a carriage return at its end, and the last line has no newline; both must still be read.
    writeFile(dir.file("t.conf"), "# comment\n"
                                  "\n"
                                  "  api_host =  api.example.test:8080  \r\n"
                                  "scheme=http\n"
                                  "scheme=gopher\n"
                                  "no equals sign\n"
                                  "unknown_key=1\n"
                                  "receive_timeout_ms=1500\n"
                                  "send_timeout_ms=-3\n"
                                  "auth=legacy\n"
                                  "auth=kerberos\n"
                                  "upload_deadline_ms=7200000\n"
                                  "call_deadline_ms=7200000\n"
                                  "api_key=a1f21ceeaab95adb242958711c60b9f0");
    tessaport::Config config;
    // Bad lines do not make the merge fail. The result tells whether the file could be read.
    ASSERT_TRUE(config.mergeFile(dir.file("t.conf")));
    EXPECT_EQ(config.apiHost, "api.example.test:8080");
    EXPECT_EQ(config.scheme, "http");
    EXPECT_EQ(config.receiveTimeoutMs, 1500);
    // The value -3 was refused, so the default stays.
    EXPECT_EQ(config.sendTimeoutMs, 15000);
    EXPECT_EQ(config.auth, tessaport::AuthMode::Legacy);
    // Uploads may be given hours, a small call at most one.
    EXPECT_EQ(config.uploadDeadlineMs, 7200000);
    // 7200000 ms is two hours. For a small call that is over the limit, and the line is dropped
    // rather than cut down to one hour: the value stays 30000, not 3600000.
    EXPECT_EQ(config.callDeadlineMs, 30000);
    EXPECT_EQ(config.apiKey, "a1f21ceeaab95adb242958711c60b9f0");
}

// One path that must be refused, with the cause expected. The path is made by a function because
// the temporary folder it lies in exists only once the test runs.
struct UnreadableCase {
    const char* name;
    std::function<std::string(const TempDir&)> make; ///< returns the path
    FileError error;
};

class ConfigUnreadableTest : public ::testing::TestWithParam<UnreadableCase> {};

// Nothing but an ordinary file of sane size is read: a FIFO would block the
// program, /dev/zero would grow without end.
TEST_P(ConfigUnreadableTest, IsRefusedAtOnceWithTheCause) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    tessaport::Config config;
    FileError error = FileError::None;
    EXPECT_FALSE(config.mergeFile(path, &error));
    EXPECT_EQ(error, GetParam().error);

    // The same as the file TESSAPORT_CONFIG names: the run goes on without
    // it and says why.
    const ScopedEnv home("XDG_CONFIG_HOME", dir.str());
    // Declared after the folder, so the variable is restored before the folder it points into is
    // removed.
    const ScopedEnv named("TESSAPORT_CONFIG", path);
    ::testing::internal::CaptureStderr();
    // Called without stored credentials. The output is captured around this one call, so that the
    // message checked below comes from load() and not from the merge above.
    const auto loaded = tessaport::Config::load();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read " + path + ": " + platform::describe(GetParam().error)),
              std::string::npos)
        << said;
    // Refusing the named file does not cost the other settings: the host still has its usual
    // value.
    EXPECT_EQ(loaded.apiHost, "api.flickr.com");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigUnreadableTest,
    ::testing::Values(UnreadableCase{"Fifo",
                                     [](const TempDir& dir) {
                                         const std::string path = dir.file("fifo.conf");
                                         // EXPECT and not ASSERT, since ASSERT returns without a
                                         // value and cannot be used in a function that returns a
                                         // string.
                                         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                         return path;
                                     },
                                     FileError::NotRegularFile},
                      UnreadableCase{"Folder",
                                     [](const TempDir& dir) {
                                         std::filesystem::create_directory(dir.file("folder.conf"));
                                         return dir.file("folder.conf");
                                     },
                                     FileError::IsFolder},
                      UnreadableCase{"DevZero", [](const TempDir&) { return std::string("/dev/zero"); },
                                     FileError::NotRegularFile},
                      UnreadableCase{"TooLarge",
                                     [](const TempDir& dir) {
                                         const std::string path = dir.file("large.conf");
                                         // One byte over the limit, the smallest size that must be
                                         // refused. Being all "#", the text would pass as one long
                                         // comment, so its size is the sole reason to refuse it.
                                         writeFile(path,
                                                   std::string(tessaport::Config::kMaxFileBytes + 1, '#'));
                                         return path;
                                     },
                                     FileError::TooLarge},
                      UnreadableCase{"Missing", [](const TempDir& dir) { return dir.file("missing.conf"); },
                                     FileError::NotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings line in which the word SECRET marks where the test puts a secret. The name becomes
// part of the test's name.
struct EchoCase {
    const char* name;
    const char* line;
    const char* said; ///< what stderr names besides the line number
};

class ConfigEchoTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(ConfigEchoTest, BadLineIsNamedByNumberAndKeyNeverByValue) {
    // Has the form of a real shared secret, 16 lowercase hex digits, so the row that assigns it to
    // shared_secret is not turned down for its form.
    const std::string secret = "5ea3a00c2007d35b";
    TempDir dir;
    std::string line = GetParam().line;
    // Each line must contain SECRET in capitals: without it find() gives npos and replace()
    // throws. The search heeds case, so the key shared_secret is left alone.
    line.replace(line.find("SECRET"), 6, secret);
    // A comment and an empty line come first, so the line under test is number 3. This shows that
    // skipped lines are counted too.
    writeFile(dir.file("t.conf"), "# first\n\n" + line + "\n");
    tessaport::Config config;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(config.mergeFile(dir.file("t.conf")));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The main point of the test: the secret must not appear anywhere in the output, whichever
    // part of the line it was typed into.
    EXPECT_EQ(said.find(secret), std::string::npos) << said;
    EXPECT_NE(said.find("t.conf:3:"), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
}

// The rows put the secret where a typing mistake would leave it. With a bare secret there is no
// key to name, so the message names none. In "sharedsecret:SECRET=x" the secret stands before the
// equals sign, and the key is quoted up to the colon only. The last row is well formed, yet it
// still earns a hint to store the secret another way.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigEchoTest,
    ::testing::Values(
        EchoCase{"ColonInsteadOfEquals", "shared_secret: SECRET", "\"shared_secret\" without \"=\""},
        EchoCase{"BlankInsteadOfEquals", "shared_secret SECRET", "\"shared_secret\" without \"=\""},
        EchoCase{"BareSecret", "SECRET", "a line without \"=\""},
        EchoCase{"BadValue", "auth=SECRET", "bad value of \"auth\""},
        EchoCase{"UnknownKey", "sharedsecret:SECRET=x", "unknown setting \"sharedsecret\""},
        EchoCase{"SecretInAFile", "shared_secret=SECRET", "tessaport --set-credentials"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigTest, ReportsUnusableSettings) {
    // The starting point must be free of problems, or the checks below would pass whatever was
    // changed.
    EXPECT_TRUE(validConfig(tessaport::AuthMode::OAuth).problems().empty());
    // Most rows are one step away from a good value: the key in capitals, the key cut to 4 digits,
    // the secret with 17 digits instead of 16, the secret with a "g" that is no hex digit. The
    // mode matters too, because the OAuth addresses are judged in that mode.
    const struct {
        tessaport::AuthMode mode;
        const char* key;
        const char* value;
    } bad[] = {
        {tessaport::AuthMode::Legacy, "api_host", "evil.test/x?y="},
        {tessaport::AuthMode::Legacy, "api_host", "user@evil.test"},
        {tessaport::AuthMode::Legacy, "api_host", ""},
        {tessaport::AuthMode::Legacy, "web_host", "www.example.test/path"},
        {tessaport::AuthMode::Legacy, "api_key", "A1BA13C7DCAF8846544503BE9A28BE30"},
        {tessaport::AuthMode::Legacy, "api_key", "a1b2"},
        {tessaport::AuthMode::Legacy, "shared_secret", "f00dfacecafe12345"},
        {tessaport::AuthMode::Legacy, "shared_secret", "g00dfacecafe1234"},
        {tessaport::AuthMode::Legacy, "signin_page", "https://x.test/a b"},
        {tessaport::AuthMode::OAuth, "request_token_url", ""},
        // The token exchange never drops to plain http on an https setup.
        {tessaport::AuthMode::OAuth, "access_token_url", "http://www.example.test/oauth/access_token"},
        {tessaport::AuthMode::OAuth, "authorize_url", "https://www.example.test/a b"},
        {tessaport::AuthMode::OAuth, "authorize_url", "https://user@www.example.test/authorize"},
        {tessaport::AuthMode::OAuth, "request_token_url", "https://www.example.test/x#fragment"},
        {tessaport::AuthMode::OAuth, "upload_host", "up.example.test/x"},
    };
    for (const auto& b : bad) {
        tessaport::Config config = validConfig(b.mode);
        // set() has to store these values as they are. If it turned one down, the good value from
        // validConfig() would remain and problems() would come back empty.
        config.set(b.key, b.value);
        EXPECT_FALSE(config.problems().empty()) << b.key << "=" << b.value;
    }
    // The OAuth addresses are not needed by the legacy sign-in.
    auto legacy = validConfig(tessaport::AuthMode::Legacy);
    legacy.requestTokenUrl.clear();
    EXPECT_TRUE(legacy.problems().empty());
}

TEST(ConfigTest, LayersShippedUserStoredAndEnvironmentSettings) {
    TempDir dir;
    const ScopedEnv home("XDG_CONFIG_HOME", dir.str());
    // The folder of the user's file has to exist before writeFile() can put the file there.
    std::filesystem::create_directories(dir.path() / "lumetra-pro");
    writeFile(tessaport::Config::userFile(), "api_host=user.example.test\nweb_host=www.user.example.test\n"
                                             "api_key=00000000000000000000000000000000\n");
    const tessaport::ApiCredentials stored{"a1f21ceeaab95adb242958711c60b9f0", "f00dfacecafe1234"};
    {
        // The two variables hold within this block alone, so the second half starts again without
        // them.
        const ScopedEnv named("TESSAPORT_API_HOST", "env.example.test");
        const ScopedEnv auth("TESSAPORT_AUTH", "legacy");
        const auto config = tessaport::Config::load(stored);
        // The environment beats the user's file, while the web host, which no variable sets, still
        // comes from that file.
        EXPECT_EQ(config.apiHost, "env.example.test");
        EXPECT_EQ(config.webHost, "www.user.example.test");
        EXPECT_EQ(config.auth, tessaport::AuthMode::Legacy);
        // The stored pair wins over a settings file.
        EXPECT_EQ(config.apiKey, stored.key);
        EXPECT_EQ(config.sharedSecret, stored.secret);
        // Not set by the user: from the file shipped beside the program.
        EXPECT_EQ(config.scheme, "https");
        EXPECT_EQ(config.uploadHost, "up.flickr.com");
    }
    writeFile(dir.file("other.conf"), "api_host=other.example.test\n");
    const ScopedEnv other("TESSAPORT_CONFIG", dir.file("other.conf"));
    const ScopedEnv secret("TESSAPORT_SHARED_SECRET", "0000111122223333");
    const auto config = tessaport::Config::load(stored);
    EXPECT_EQ(config.apiHost, "other.example.test");
    EXPECT_EQ(config.webHost, "www.flickr.com");
    // The variable wins even over the stored secret, the strongest source in the first half.
    EXPECT_EQ(config.sharedSecret, "0000111122223333");
}

TEST(ConfigTest, ShippedFileIsBesideTheProgramElseInTheSettingsElseInTheDataFolder) {
    TempDir dir;
    const std::string bin = dir.file("usr/bin");
    std::filesystem::create_directories(bin);
    // With no candidate present the answer is still a path, the one in the settings folder, so a
    // caller must not take the result as proof that the file exists.
    EXPECT_EQ(tessaport::Config::shippedFileFor(bin), dir.file("usr/etc/lumetra-pro/tessaport.conf"))
        << "named in the message when none is there";
    std::filesystem::create_directories(dir.file("usr/share/lumetra-pro"));
    std::filesystem::create_directories(dir.file("usr/etc/lumetra-pro"));
    // The files are added from the weakest place to the strongest and none is removed, so each
    // check shows the new file winning over those already there.
    const std::string data = dir.file("usr/share/lumetra-pro/tessaport.conf");
    writeFile(data, "scheme=https\n");
    EXPECT_EQ(tessaport::Config::shippedFileFor(bin), data) << "as the Debian package keeps it";
    const std::string settings = dir.file("usr/etc/lumetra-pro/tessaport.conf");
    writeFile(settings, "scheme=https\n");
    EXPECT_EQ(tessaport::Config::shippedFileFor(bin), settings);
    writeFile(bin + "/tessaport.conf", "scheme=https\n");
    EXPECT_EQ(tessaport::Config::shippedFileFor(bin), bin + "/tessaport.conf") << "a build tree";
}

TEST(ConfigTest, ShippedFileIsCompleteButHoldsNoCredentials) {
    tessaport::Config config;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(config.mergeFile(tessaport::Config::shippedFile()));
    // Nothing on stderr means that the shipped file has no unknown setting, no bad value and no
    // line without an equals sign.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(config.scheme, "https");
    EXPECT_EQ(config.auth, tessaport::AuthMode::OAuth);
    EXPECT_FALSE(config.signInPage.empty());
    EXPECT_TRUE(config.apiKey.empty());
    EXPECT_TRUE(config.sharedSecret.empty());
    // Only the key and secret are missing, and the problems say how to give them.
    const auto problems = config.problems();
    // Stops the test if the count differs, since the messages checked next are meant to be the two
    // about the key and the secret.
    ASSERT_EQ(problems.size(), 2u);
    for (const auto& problem : problems)
        EXPECT_NE(problem.find("tessaport --set-credentials"), std::string::npos) << problem;
    config.apiKey = "a1f21ceeaab95adb242958711c60b9f0";
    config.sharedSecret = "f00dfacecafe1234";
    // Adding the two credentials is enough, which shows that the shipped file sets all the
    // addresses the OAuth mode needs.
    EXPECT_TRUE(config.problems().empty());
}

} // namespace
