/*
 * Checks that object tokens and locks each block unloading; the module is one shared instance, so
 * the test releases both.
 */
#include "platform/com/Module.h"

#include <gtest/gtest.h>

#include <optional>

using platform::Module;

TEST(ModuleTest, UnloadAllowedOnlyWithoutObjectsAndLocks) {
    Module& m = Module::instance();
    ASSERT_TRUE(m.canUnload());
    {
        // The optional lets reset() destroy the token before the block ends.
        std::optional<platform::ModuleObjectToken> object{std::in_place};
        EXPECT_FALSE(m.canUnload());
        object.reset();
        EXPECT_TRUE(m.canUnload());
    }
    m.lock();
    EXPECT_FALSE(m.canUnload());
    m.unlock();
    EXPECT_TRUE(m.canUnload());
}
