// Feeds arbitrary bytes to the language pack reader: it must return cleanly.
#include "settings/LanguagePack.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pack =
        settings::LanguagePack::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pack)
        (void)pack->find(391);
    return 0;
}
