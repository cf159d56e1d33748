// Feeds arbitrary bytes to the Tga reader and to format detection: both
// must return cleanly, whatever the input.
#include "FuzzBudget.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/TgaReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imaging::FormatDetection::guess(bytes);
    (void)imaging::TgaReader::read(bytes);
    return 0;
}
