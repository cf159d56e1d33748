/*
 * Checks how the token store behaves when the keyring cannot be reached and a protected file has
 * to serve instead. The fixture points the session bus at a missing socket and hands out stores
 * that share one file path and one legacy value in memory. A token goes from a store into the file
 * and is read back by a new store, while a plain legacy token is taken over on the first load. The
 * functions of the authorization flow are run against the same store.
 */
#include "uploader/TokenStore.h"

#include "TempDir.h"
#include "uploader/AuthCalls.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

// A plain-text token of an earlier installation, kept in memory.
class FakeLegacy : public tessaport::LegacyTokenSource {
public:
    // Points at the fixture's value and does not own it, so Delete is visible to the test and to
    // stores made later.
    explicit FakeLegacy(std::optional<std::string>* value) : value_(value) {}
    std::optional<std::string> Read() const override { return *value_; }
    bool Delete() const override {
        value_->reset();
        return true;
    }

private:
    std::optional<std::string>* value_;
};

// No Secret Service: the session bus address leads nowhere.
class TokenStoreFallbackTest : public ::testing::Test {
protected:
    tessaport::TokenStore makeStore() {
        return tessaport::TokenStore("2.5", "tester", dir_.file("lumetra-pro/tessaport-token"),
                                     std::make_unique<FakeLegacy>(&legacy_));
    }

    TempDir dir_;
    // Uses dir_, which must therefore be declared before it. The empty DISPLAY keeps D-Bus from
    // looking for another bus through an X session.
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.file("no-bus")};
    ScopedEnv display_{"DISPLAY", ""};
    std::optional<std::string> legacy_;
};

TEST_F(TokenStoreFallbackTest, RoundTripsThroughAFileOnlyTheUserMayRead) {
    auto store = makeStore();
    EXPECT_EQ(store.Load(), std::nullopt);
    ASSERT_TRUE(store.Store("72157-token"));
    EXPECT_EQ(store.LastPlace(), tessaport::TokenStore::Place::File);
    struct stat info {};
    ASSERT_EQ(::stat(store.Fallback().path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    auto again = makeStore();
    EXPECT_EQ(again.Load(), "72157-token");
    EXPECT_EQ(again.LastPlace(), tessaport::TokenStore::Place::File);
    EXPECT_TRUE(again.Forget());
    EXPECT_EQ(makeStore().Load(), std::nullopt);
}

TEST_F(TokenStoreFallbackTest, EarlierPlainTokenIsTakenOverOnce) {
    legacy_ = "72157-plain";
    auto store = makeStore();
    EXPECT_EQ(store.Load(), "72157-plain");
    EXPECT_EQ(legacy_, std::nullopt);
    EXPECT_EQ(store.Fallback().Read(), "72157-plain");
    // The legacy value is already gone, so this new store can only have found the token in the
    // file.
    EXPECT_EQ(makeStore().Load(), "72157-plain");
}

TEST_F(TokenStoreFallbackTest, PlainTokenStaysWhenTheProtectedFormCannotBeWritten) {
    legacy_ = "72157-plain";
    // A file where the folder should be: nothing can be written below it.
    std::ofstream(dir_.file("lumetra-pro")) << "in the way";
    auto store = makeStore();
    // A failed move must not cost the user the sign-in: the token is still returned for this run.
    EXPECT_EQ(store.Load(), "72157-plain");
    // The plain copy may be deleted only after the protected one is written. In the other order
    // the token would be lost here.
    EXPECT_EQ(legacy_, "72157-plain");
}

TEST_F(TokenStoreFallbackTest, CallsOfTheAuthorizationFlowUseTheStore) {
    auto store = makeStore();
    CAuthInfo info;
    info.token = "72157-token";
    ASSERT_TRUE(StoreToken(info, store));
    CAuthInfo loaded;
    LoadStoredToken(loaded, store);
    EXPECT_EQ(loaded.token, "72157-token");
    // Forgetting leaves the token in memory alone.
    ASSERT_TRUE(ForgetToken(store));
    EXPECT_EQ(loaded.token, "72157-token");
    CAuthInfo next;
    LoadStoredToken(next, store);
    // With nothing stored, loading raises no error and the token is simply empty.
    EXPECT_EQ(next.token, "");
    // Storing an empty token keeps nothing.
    info.token.clear();
    // Reports success although nothing is kept, so the caller need not treat an empty token as a
    // special case.
    EXPECT_TRUE(StoreToken(info, store));
    EXPECT_EQ(store.Fallback().Read(), std::nullopt);
}

} // namespace
