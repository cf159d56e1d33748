#pragma once
// Decodes the primary picture of a HEIF file (HEIC, AVIF) into 24-bit RGB
// through libheif and the decoders it brings, turned and mirrored as the
// file's transformation boxes say, and reads the file's EXIF block. Data
// that is not in memory is read as libheif asks for it.

#include "imaging/Image.h"
#include "imaging/io/ByteInput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace imaging {

class HeifReader {
public:
    /// The picture, upright, with the file's colour profile (an ICC profile,
    /// or one made from the stated primaries when they are not sRGB's), or
    /// nothing with the last error set: Truncated when the data ends early,
    /// Corrupt for broken data, Unsupported for a file without a still
    /// picture or with a codec no decoder is there for, TooLarge beyond the
    /// size limits, OverBudget when the picture and the decoder's buffers do
    /// not fit the thread's MemoryBudget. Alpha is laid over white; samples
    /// deeper than 8 bits are rounded to 8.
    static std::optional<Image> read(const ByteInput& input);

    /// The primary picture's size as it comes out (turned), from the boxes
    /// alone: nothing is decoded. Nothing, with the last error set, when the
    /// file cannot be opened.
    static std::optional<std::pair<int, int>> size(const ByteInput& input);

    /// The EXIF block of the primary picture as a TIFF structure, with its
    /// orientation set to 1: the pixels come out already turned, and the
    /// block must not ask a viewer to turn them again. Empty when the file
    /// has none or cannot be read.
    static std::vector<std::uint8_t> exif(const ByteInput& input);
    /// The XMP packet of the primary picture (an item of type "mime" and
    /// content type application/rdf+xml); empty when it has none.
    static std::string xmp(const ByteInput& input);
};

} // namespace imaging
