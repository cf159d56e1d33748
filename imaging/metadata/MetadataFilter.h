#pragma once
// What a strip level removes, applied to the three kinds of metadata block
// a picture file carries: EXIF (a TIFF structure), XMP (an XML packet) and
// IPTC (IIM datasets, bare or inside a Photoshop resource block). Pure:
// blocks in, blocks out; each format's stripper puts them back in its file.
//
// Location: GPS in EXIF (the whole GPS directory), exif:GPS* in XMP, the
// places of photoshop:, Iptc4xmpCore: and Iptc4xmpExt:, IPTC's city,
// sub-location, state, country and location fields.
// Personal: the above, and make, model, serial numbers, lens make, model and
// serial, owner and artist names, software, the unique image ID and the
// maker notes (which hold serial numbers) in EXIF; tiff:Make, Model,
// Artist, Software, xmp:CreatorTool, dc:creator, aux:, exifEX: serial and
// owner fields, the creator's contact details and the edit history (which
// names software) in XMP; by-line, writer, contact and program in IPTC.
// All: everything but the orientation (EXIF and XMP) and a colour profile
// held in EXIF; the EXIF thumbnail goes with the rest.

#include "imaging/metadata/StripLevel.h"

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

struct FilteredBlock {
    enum class Outcome {
        Unchanged,  ///< nothing to remove: keep the block as it is
        Rewritten,  ///< `bytes` replaces the block
        Removed,    ///< nothing is left: drop the block
        Unreadable, ///< the block cannot be parsed, so it cannot be cleaned
    };
    Outcome outcome = Outcome::Unchanged;
    std::vector<std::uint8_t> bytes;
};

class MetadataFilter {
public:
    /// An EXIF block: the TIFF structure (without "Exif\0\0"). With
    /// `keepImageTags` (a TIFF file's own IFD0) the tags that describe the
    /// picture's pixels stay at every level.
    static FilteredBlock exif(std::span<const std::uint8_t> tiff, StripLevel level, bool keepImageTags = false);
    /// An XMP packet (UTF-8 XML, with or without its xpacket wrapper).
    static FilteredBlock xmp(std::span<const std::uint8_t> packet, StripLevel level);
    /// IPTC IIM datasets.
    static FilteredBlock iptc(std::span<const std::uint8_t> datasets, StripLevel level);
    /// A Photoshop image resource block (a JPEG's APP13 after "Photoshop
    /// 3.0\0"): its IPTC resource filtered, the other resources kept.
    static FilteredBlock photoshopResources(std::span<const std::uint8_t> resources, StripLevel level);
};

} // namespace imaging
