#pragma once
// Encodes a 24-bit picture as AVIF through libheif's AV1 encoder, with the
// colour profile, the EXIF block and the XMP packet the picture carries.
//
// One encode runs at a time in the process, with a thread for every core the
// process may use (at least two): the encoder takes about seven times a
// picture's memory (twelve times at 4:4:4), so encodes side by side would
// hold that several times over for no gain in speed. libaom codes the same
// bytes with any number of threads from two on (one thread codes others),
// so every machine and every worker count writes the same file.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace imaging {

class AvifWriter {
public:
    /// From this quality on, chroma keeps full resolution (4:4:4).
    static constexpr int kFullChromaQuality = 90;

    /// True when libheif has an AV1 encoder here.
    static bool available();
    /// Bytes an encode of a `width` x `height` picture at `quality` takes
    /// beyond the picture given: its copy and colour conversion for the
    /// codec, and libaom's own buffers.
    static std::uint64_t encodeBytes(int width, int height, int quality);
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// Unsupported without an encoder, WriteFailed, OutOfMemory). `quality`
    /// is clamped to 0..100. Leaves `dest` open. `exif` is a TIFF structure
    /// as EXIF stores it (without "Exif\0\0"); empty writes none. So is `xmp`.
    static std::uint64_t write(Dest& dest, const Image& image, int quality,
                               std::span<const std::uint8_t> exif = {}, std::string_view xmp = {});
};

} // namespace imaging
