/*
 * Locates the orientation entry through ExifStructure and patches its value in the caller's
 * buffer, so the block's size and offsets stay the same.
 */
#include "imaging/exif/ExifOrientation.h"

#include "imaging/exif/ExifStructure.h"

namespace imaging {

void setExifOrientationUpright(std::span<std::uint8_t> tiff) {
    constexpr std::uint16_t kOrientationTag = 274;
    constexpr std::uint16_t kShort = 3;
    const auto structure = ExifStructure::parse(tiff);
    if (!structure)
        return;
    const ExifEntry* entry = structure->find(kOrientationTag, kExifIfd0);
    if (!entry || entry->type != kShort || entry->count != 1 || entry->offset + 12 > tiff.size())
        return;
    const bool big = structure->bigEndian();
    std::uint8_t* value = tiff.data() + entry->offset + 8;
    // A SHORT fills the first two of the four value bytes: 00 01 in big-endian order, 01 00 in
    // little-endian.
    value[0] = big ? 0 : 1;
    value[1] = big ? 1 : 0;
}

} // namespace imaging
