#pragma once
// A bounds-checked walk over the IFDs of a TIFF structure as EXIF stores it
// (the APP1 payload after "Exif\0\0"): IFD0, its EXIF, GPS and
// interoperability sub-IFDs, and IFD1 (the thumbnail's). Each IFD is visited
// at most once, so looping offsets end the walk; entries whose table runs
// past the end are dropped. Maker notes are not entered.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imaging {

/// IFDs to search, as a bit mask: 31 covers every standard IFD.
enum ExifIfdMask : unsigned {
    kExifIfd0 = 1,    ///< the main picture's tags (orientation, description, ...)
    kExifIfdExif = 2, ///< camera settings
    kExifIfdGps = 4,
    kExifIfdInterop = 8,
    kExifIfd1 = 16,     ///< the thumbnail's tags
    kExifIfdOther = 32, ///< anything else (maker notes); never found by the walk
    kExifIfdAll = 63,
};

/// One 12-byte IFD entry, its fields in host order.
struct ExifEntry {
    std::size_t offset = 0; ///< of the entry, from the start of the TIFF header
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t valueOrOffset = 0;
    unsigned ifd = 0; ///< one ExifIfdMask bit
};

class ExifStructure {
public:
    /// Walks `tiff`; nullopt when the header or IFD0 is unusable.
    static std::optional<ExifStructure> parse(std::span<const std::uint8_t> tiff);

    bool bigEndian() const { return bigEndian_; }
    const std::vector<ExifEntry>& entries() const { return entries_; }
    /// The first entry with `tag` in one of the IFDs of `ifdMask`, searched in
    /// the order IFD0, EXIF, GPS, interoperability, IFD1.
    const ExifEntry* find(std::uint16_t tag, unsigned ifdMask) const;

    /// Bytes per value of a TIFF field type (0 for an unknown type).
    static unsigned typeSize(std::uint16_t type);

private:
    bool bigEndian_ = false;
    std::vector<ExifEntry> entries_;
};

} // namespace imaging
