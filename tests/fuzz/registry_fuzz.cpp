// Feeds arbitrary bytes to the settings hive reader: it must return cleanly,
// in time linear in the input, and what it writes back must read back the
// same.
#include "platform/registry/RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = platform::RegistryFile::parse(platform::Hive::CurrentUser, bytes);
    const std::string written = file.serialize();
    if (platform::RegistryFile::parse(platform::Hive::CurrentUser, written).serialize() != written)
        std::abort();
    return 0;
}
