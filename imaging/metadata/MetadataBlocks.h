#pragma once
// The metadata of a picture beyond its EXIF block and colour profile: the
// XMP packet and the IPTC-IIM datasets people put there (creator,
// copyright, keywords, a caption), carried from a source picture into the
// files made from it. Each format keeps them in its own place: JPEG in
// APP1 ("http://ns.adobe.com/xap/1.0/") and APP13 (a Photoshop resource
// block), PNG in an iTXt chunk "XML:com.adobe.xmp" and a "Raw profile type
// iptc" text chunk, TIFF in tags 700 and 33723, WebP in an "XMP " chunk,
// HEIF and AVIF in an XMP item. WebP and AVIF have no place for IPTC: their
// XMP takes over the IPTC fields it lacks.

#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

class ByteInput;
class JpegHeader;

struct MetadataBlocks {
    /// The XMP packet as the file holds it (UTF-8 XML); empty when none.
    std::string xmp;
    /// The IPTC-IIM datasets (records starting 0x1C), without a Photoshop
    /// resource around them; empty when none.
    std::vector<std::uint8_t> iptc;

    bool empty() const { return xmp.empty() && iptc.empty(); }
    /// Drops what does not parse (a damaged packet, broken datasets) or is
    /// too large to be metadata, so only sound blocks travel.
    void keepSound();

    /// The blocks of a JPEG file from its header segments.
    static MetadataBlocks fromJpeg(const JpegHeader& header);
    /// The blocks of a PNG, TIFF, WebP or HEIF file (`format` its code),
    /// reading only the parts of the file that hold them; empty for any
    /// other format.
    static MetadataBlocks fromFile(const ByteInput& input, int format);

    /// What a result written in `format` (a format code) carries, its
    /// pixels shown as `orientation` (1..8) says: nothing in a format
    /// without a place for it; the XMP orientation, where the packet has
    /// one, saying `orientation` as the result's EXIF does; for WebP and
    /// AVIF the IPTC fields merged into the XMP. The packet is rewritten
    /// only when something in it changes.
    MetadataBlocks forResult(int format, int orientation) const;
};

} // namespace imaging
