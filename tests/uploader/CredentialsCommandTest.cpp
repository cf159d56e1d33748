/*
 * Runs the command that reads an API key and secret from a stream and keeps them, and the one that
 * forgets them, against a store in a temporary folder. Input comes from memory, and both output
 * streams lead into one temporary file, so a test can search everything that was said. What was
 * kept is read back through a newly made store, which shows that it reached the storage.
 */
#include "uploader/CredentialsCommand.h"

#include "TempDir.h"
#include "uploader/ApiCredentials.h"
#include "uploader/TokenStore.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

constexpr const char* kKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
constexpr const char* kSecret = "f00dfacecafe1234";

// Lets unique_ptr own a C stream. The deleter runs only for a non-null pointer, so a failed open
// never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What the command wrote on its message stream.
class Captured {
public:
    // The file behind tmpfile() has no lasting name and is removed when it is closed.
    Captured() : file_(std::tmpfile()) {}
    std::FILE* get() const { return file_.get(); }
    std::string text() const {
        // C requires a flush or a repositioning between writing to a stream and reading from it.
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string out;
        // An int, because a char could not tell the byte 0xFF from EOF.
        for (int c; (c = std::fgetc(file_.get())) != EOF;)
            out.push_back(static_cast<char>(c));
        return out;
    }

private:
    File file_;
};

class CredentialsCommandTest : public ::testing::Test {
protected:
    // Each call gives a separate object on the same path, so two stores share only what has been
    // saved.
    tessaport::TokenStore makeStore() const {
        return tessaport::TokenStore("2.5", "tester", dir_.file("lumetra-pro/tessaport-credentials"), nullptr,
                                     tessaport::SecretServiceVault::Item::ApiCredentials);
    }

    // Returns the command's exit status, 0 for kept and 1 for refused, and puts all its output
    // into said. The input is taken by value because fmemopen wants a writable buffer, which must
    // outlive the stream.
    int set(std::string input, std::string& said) {
        File in(fmemopen(input.data(), input.size(), "r"));
        Captured messages;
        auto store = makeStore();
        const int status =
            tessaport::CredentialsCommand::Set(in.get(), messages.get(), messages.get(), store);
        said = messages.text();
        return status;
    }

    // Declared before bus_, whose path is built from it; members are initialised in this order.
    TempDir dir_;
    // No Secret Service: the file stands in for it.
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.file("no-bus")};
    ScopedEnv display_{"DISPLAY", ""};
};

TEST_F(CredentialsCommandTest, KeepsAValidPairWhereOnlyTheUserMayReadIt) {
    std::string said;
    // The blanks and the carriage return around the secret must go, since the stored value is
    // compared with the bare one below.
    EXPECT_EQ(set(std::string(kKey) + "\n " + kSecret + " \r\n", said), 0);
    EXPECT_NE(said.find("kept in a file readable by you only"), std::string::npos) << said;
    EXPECT_EQ(said.find(kSecret), std::string::npos);
    const auto stored = makeStore().Load();
    ASSERT_TRUE(stored.has_value());
    const auto credentials = tessaport::ApiCredentials::Parse(*stored);
    ASSERT_TRUE(credentials.has_value());
    EXPECT_EQ(credentials->key, kKey);
    EXPECT_EQ(credentials->secret, kSecret);

    auto store = makeStore();
    Captured messages;
    EXPECT_EQ(tessaport::CredentialsCommand::Forget(messages.get(), store), 0);
    EXPECT_EQ(makeStore().Load(), std::nullopt);
}

// An input that must be refused, with a part of the message that tells why.
struct RefusedCase {
    const char* name;
    std::string input;
    const char* said;
};

class CredentialsCommandRefusedTest : public CredentialsCommandTest,
                                      public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CredentialsCommandRefusedTest, KeepsNothingAndNeverRepeatsTheSecret) {
    std::string said;
    EXPECT_EQ(set(GetParam().input, said), 1);
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    // Both secrets used in the table begin with these eight characters, so even a partial echo is
    // found.
    EXPECT_EQ(said.find("f00dface"), std::string::npos) << said;
    EXPECT_EQ(makeStore().Load(), std::nullopt);
}

// The key is judged before the secret, so swapping the two is reported as a bad key. The 4096
// characters without a line end count as no key at all, not as a malformed one.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CredentialsCommandRefusedTest,
    ::testing::Values(RefusedCase{"Nothing", "", "no API key"},
                      RefusedCase{"KeyOnly", std::string(kKey) + "\n", "no API secret"},
                      RefusedCase{"UppercaseKey", "A1B2C3D4E5F60718293A4B5C6D7E8F90\nf00dfacecafe1234\n",
                                  "API key must"},
                      RefusedCase{"ShortSecret", std::string(kKey) + "\nf00dface\n", "API secret must"},
                      RefusedCase{"SecretFirst", std::string(kSecret) + "\n" + kKey + "\n", "API key must"},
                      RefusedCase{"EndlessLine", std::string(4096, 'a'), "no API key"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
