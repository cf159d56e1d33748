// Feeds arbitrary bytes to the Png reader and to format detection: both
// must return cleanly, whatever the input.
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/PngReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imaging::FormatDetection::guess(bytes);
    (void)imaging::PngReader::read(bytes);
    return 0;
}
