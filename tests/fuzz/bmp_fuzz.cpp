// Feeds arbitrary bytes to the Bmp reader and to format detection: both
// must return cleanly, whatever the input.
#include "FuzzBudget.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/BmpReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imaging::FormatDetection::guess(bytes);
    (void)imaging::BmpReader::read(bytes);
    return 0;
}
