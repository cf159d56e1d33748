// Feeds arbitrary bytes to the metadata removal of every format and level,
// and to the block filters on their own: all must return cleanly, whatever
// the input, and a cleaned file must clean again to itself.
#include "FuzzBudget.h"
#include "imaging/FormatCode.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/metadata/MetadataFilter.h"
#include "imaging/metadata/MetadataStripper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> bytes(data, size);
    using imaging::StripLevel;
    const imaging::FormatCode detected = imaging::FormatDetection::guess(bytes);
    for (const imaging::FormatCode format : {detected, imaging::kFormatJpeg, imaging::kFormatPng, imaging::kFormatWebp,
                             imaging::kFormatHeic}) {
        for (const StripLevel level : {StripLevel::Location, StripLevel::Personal, StripLevel::All}) {
            const imaging::StrippedFile once = imaging::MetadataStripper::strip(bytes, format, level);
            if (once.error != imaging::Error::None || format == imaging::kFormatTiff)
                continue;
            const imaging::StrippedFile twice = imaging::MetadataStripper::strip(once.bytes, format, level);
            if (twice.error != imaging::Error::None || twice.changed)
                std::abort(); // what was cleaned must have nothing left to clean
        }
    }
    (void)imaging::MetadataFilter::exif(bytes, StripLevel::Location);
    (void)imaging::MetadataFilter::xmp(bytes, StripLevel::Personal);
    (void)imaging::MetadataFilter::iptc(bytes, StripLevel::Personal);
    (void)imaging::MetadataFilter::photoshopResources(bytes, StripLevel::Location);
    return 0;
}
