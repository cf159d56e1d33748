// Feeds arbitrary bytes to the WebP reader, its chunk walk for the EXIF
// block and to format detection: all must return cleanly, whatever the input.
#include "FuzzBudget.h"
#include "StreamedInput.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/WebpReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imaging::FormatDetection::guess(bytes);
    (void)imaging::WebpReader::read(bytes);
    (void)imaging::WebpReader::exif(StreamedInput(bytes));
    return 0;
}
