#pragma once
// JPEG decoding into 24-bit RGB through libjpeg-turbo: baseline, progressive
// and arithmetic-coded files; grayscale, YCbCr, RGB, CMYK and YCCK (Adobe
// inverted CMYK too). Optionally at a reduced DCT scale of M/8, which costs a
// fraction of a full decode when the caller will shrink the picture anyway.
//
// Damaged files: compressed data that ends before the picture is complete
// (a truncated file, a progressive file cut between scans, or a header
// claiming more rows than the data holds) fails with Error::Truncated rather
// than coming back with an invented grey part; a file missing only its end
// marker decodes. Corrupt data that libjpeg can
// step over (stray bytes, a bad restart marker) only costs a warning and the
// picture decodes, as photo tools commonly show such files. Anything libjpeg
// cannot get past fails with Error::Corrupt, Unsupported or OutOfMemory.

#include "imaging/Image.h"
#include "imaging/io/ByteInput.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

/// What the header of a JPEG file says, without decoding it.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0; ///< 1 gray, 3 YCbCr or RGB, 4 CMYK or YCCK
    bool progressive = false;
    bool adobeInverted = false; ///< 4-component data stored inverted (Adobe marker)
};

class JpegDecoder {
public:
    /// Scans the header of `data`; nullopt, with the last error set, when it
    /// is not a readable JPEG or is beyond the size limits.
    static std::optional<JpegInfo> probe(std::span<const std::uint8_t> data);
    static std::optional<JpegInfo> probe(const ByteInput& input);

    /// Decodes `data` at `scaleEighths`/8 of its size (1..8; the output is
    /// rounded up, so 1/8 of a 17-pixel row is 3 pixels). Empty image, with
    /// the last error set, on failure; OverBudget when the picture and the
    /// decoder's buffers do not fit the thread's MemoryBudget. Data that is
    /// not in memory is read in blocks as decoding goes.
    static Image decode(std::span<const std::uint8_t> data, int scaleEighths = 8);
    static Image decode(const ByteInput& input, int scaleEighths = 8);

    /// Decodes at scaleForShrinking(); full size when the target is larger.
    static Image decodeForTarget(std::span<const std::uint8_t> data, int targetWidth, int targetHeight);
    static Image decodeForTarget(const ByteInput& input, int targetWidth, int targetHeight);

    /// The smallest M in 1..8 for which a `width` x `height` picture decoded
    /// at M/8 covers the target box.
    static int scaleForTarget(int width, int height, int targetWidth, int targetHeight);
    /// The scale to decode at for a picture that is then resampled into the
    /// target box: the smallest of 1/8, 2/8, 4/8 and 8/8 (the scales with
    /// SIMD inverse DCTs in libjpeg-turbo; 3/8, 5/8, 6/8 and 7/8 decode
    /// slower than 8/8) covering the box grown by 4/5. Decoded barely larger
    /// than the box, a picture loses detail to the reduced IDCT that the
    /// resampler cannot bring back (SSIM against a full decode falls to 0.95
    /// on photographs); with the margin, bench_resize_quality scores every
    /// photograph of the comparison at 0.995 or better.
    static int scaleForShrinking(int width, int height, int targetWidth, int targetHeight);

    /// Output size of one side decoded at `scaleEighths`/8 (rounded up).
    static int scaledLength(int length, int scaleEighths);
};

} // namespace imaging
