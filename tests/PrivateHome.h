#pragma once
// A temporary folder in place of the user's home for a test: the settings
// and the data written there (the Trash among them) never reach the real one.

#include "TempDir.h"

namespace testing_support {

struct PrivateHome {
    TempDir dir;
    ScopedEnv home{"HOME", dir.file("home")};
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("home/.config")};
    ScopedEnv data{"XDG_DATA_HOME", dir.file("home/.local/share")};
};

} // namespace testing_support
