// libFuzzer target: an EXIF TIFF structure read, copied into a writer,
// serialised again and walked for a tag position.
#include "imaging/exif/ExifReader.h"
#include "imaging/exif/ExifStructure.h"
#include "imaging/exif/ExifWriter.h"
#include "imaging/IS40Exif.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Input that yields no reader, or whose tags cannot be copied, ends the run early; the rest goes
// on to the writer and back into a second reader. No result is compared, so a run fails only by
// crashing or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> in(data, size);
    imaging::ExifStructure::parse(in);
    const auto reader = imaging::ExifReader::fromTiff(in);
    if (!reader)
        return 0;
    for (std::uint16_t tag : {0x0112, 0x010F, 0x829A, 0x8827, 0x0001})
        reader->getString(tag, imaging::kExifIfdAll);
    const auto thumb = reader->thumbnail();
    imaging::ExifWriter writer;
    if (!writer.copyTagsFrom(*reader))
        return 0;
    if (!thumb.empty())
        writer.setThumbnail(thumb);
    // The text has 20 characters and the array 21 bytes, so the span of 20 leaves out the closing
    // NUL.
    static const std::uint8_t kText[] = "The New Description!";
    writer.addTag(250, 2, 20, std::span(kText, 20));
    if (const auto block = writer.serialize()) {
        imaging::IS40_EXIFGetTagPos(*block, 0x0112, imaging::kExifIfdAll);
        imaging::ExifReader::fromTiff(std::span(*block).subspan(10));
    }
    return 0;
}
