#pragma once
// The metadata a PNG file keeps in text chunks: the XMP packet in an iTXt
// chunk "XML:com.adobe.xmp", and IPTC datasets in a text chunk "Raw profile
// type iptc" (hex lines, as image tools write it; plain datasets or a
// Photoshop resource block) or "Raw profile type 8bim"; and the EXIF block
// in an eXIf chunk (or, as older image tools wrote it, a text chunk "Raw
// profile type exif"). Found by walking the chunk headers: the picture data
// is passed over, never read.

#include "imaging/io/ByteInput.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imaging {

class PngTextChunks {
public:
    /// The XMP packet and IPTC datasets of the PNG file in `input`; empty
    /// blocks where it has none, where a chunk fails its checksum, or when
    /// the data is no PNG file.
    static MetadataBlocks read(const ByteInput& input);
    /// The EXIF block (a TIFF structure, "II" or "MM" first) of the PNG
    /// file in `input`; empty where it has none that passes its checksum,
    /// or when the data is no PNG file.
    static std::vector<std::uint8_t> exif(const ByteInput& input);
    /// The data of an iTXt chunk holding `xmp` uncompressed (the XMP
    /// specification asks readers to find it so).
    static std::vector<std::uint8_t> xmpChunk(const std::string& xmp);
    /// The data of a zTXt chunk "Raw profile type iptc" holding `iptc`;
    /// empty when compression fails.
    static std::vector<std::uint8_t> iptcChunk(std::span<const std::uint8_t> iptc);
};

} // namespace imaging
