#pragma once
// Decodes WebP pictures (lossy, lossless, with alpha, the first frame of an
// animation) into 24-bit RGB through libwebp, and finds the colour profile
// and EXIF chunks of a WebP file.

#include "imaging/Image.h"
#include "imaging/io/ByteInput.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imaging {

class WebpReader {
public:
    /// The picture, with the file's ICC profile when it describes RGB, or
    /// nothing with the last error set: Truncated when the data ends early,
    /// Corrupt for broken data, TooLarge beyond the size limits, OverBudget
    /// when the picture and the decoder's buffers do not fit the thread's
    /// MemoryBudget. Alpha is laid over white; an animation gives its first
    /// frame as shown.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes);

    /// The payload of the first chunk `fourcc` ("EXIF", "ICCP") of a WebP
    /// file, walking the chunk headers only; empty when there is none, the
    /// data is no WebP file or the chunk runs past its end.
    static std::vector<std::uint8_t> chunk(const ByteInput& input, const char (&fourcc)[5]);
    /// The EXIF block of a WebP file as a TIFF structure (a leading
    /// "Exif\0\0", which some writers put there, removed); empty when none.
    static std::vector<std::uint8_t> exif(const ByteInput& input);
};

} // namespace imaging
