#pragma once
// Lossless JPEG transforms through TurboJPEG: the compressed blocks are
// rearranged, never decoded and re-encoded.
//
// Transform codes (the numbering callers store): 0 none, 1 mirror left to
// right, 2 mirror top to bottom, 3 transpose, 4 transverse, 5 quarter turn
// clockwise, 6 half turn, 7 quarter turn counter-clockwise.
//
// Edges: blocks can only move whole, so a picture whose size is not a
// multiple of its MCU (8 or 16 pixels) loses the partial row or column of
// blocks that would land on the wrong side (at most 15 pixels), instead of
// keeping it as an untransformed strip. A picture smaller than one MCU along
// such a side cannot be turned losslessly at all and fails (Unsupported).
//
// Every APPn and COM marker of the input is copied unchanged (the EXIF block
// and its thumbnail included); callers rewrite the orientation afterwards.

#include "imaging/io/Dest.h"

#include <cstdint>
#include <span>

namespace imaging {

enum JpegTransformCode : int {
    kJpegTransformNone = 0,
    kJpegTransformFlipHorizontal = 1,
    kJpegTransformFlipVertical = 2,
    kJpegTransformTranspose = 3,
    kJpegTransformTransverse = 4,
    kJpegTransformRotate90 = 5, ///< clockwise
    kJpegTransformRotate180 = 6,
    kJpegTransformRotate270 = 7, ///< counter-clockwise quarter turn
};

class JpegTransform {
public:
    /// Writes `jpeg` transformed by `code` into `dest`. False, with the last
    /// error set and `dest` marked failed, for a bad code, a file TurboJPEG
    /// cannot read, a damaged (truncated) file, or a picture too small to
    /// transform. Warnings about stray bytes do not fail the transform.
    static bool apply(std::span<const std::uint8_t> jpeg, Dest& dest, int code);
};

} // namespace imaging
