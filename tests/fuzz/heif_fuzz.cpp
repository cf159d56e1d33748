// Feeds arbitrary bytes to the HEIF reader (HEIC and AVIF through libheif)
// and its EXIF lookup, from memory and streamed as from a file, and to
// format detection: all must return cleanly, whatever the input.
#include "FuzzBudget.h"
#include "StreamedInput.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/HeifReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imaging::FormatDetection::guess(bytes);
    if (size % 2)
        (void)imaging::HeifReader::read(StreamedInput(bytes));
    else
        (void)imaging::HeifReader::read(imaging::MemoryInput(bytes));
    (void)imaging::HeifReader::exif(StreamedInput(bytes));
    return 0;
}
