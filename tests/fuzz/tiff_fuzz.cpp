// Feeds arbitrary bytes to the TIFF reader at both depths and to the
// dimension query (from memory, and streamed as from a file): all must
// return cleanly, whatever the input.
#include "FuzzBudget.h"
#include "StreamedInput.h"
#include "imaging/codecs/TiffReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto dims = imaging::TiffReader::dims(bytes); dims && dims->bitsPerPixel == 1) {
        imaging::Palette palette;
        (void)imaging::TiffReader::read(bytes, 1, &palette);
    }
    if (size % 2)
        (void)imaging::TiffReader::read(StreamedInput(bytes), 24);
    else
        (void)imaging::TiffReader::read(bytes, 24);
    return 0;
}
