#pragma once
// Lossless JPEG transforms: the compressed blocks are entropy-decoded,
// rearranged and entropy-coded again, never taken to pixels and back.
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
// Damage: the whole file is read before anything is written, and any
// warning of the JPEG library (stray bytes, a bad Huffman code, data ending
// early) fails the transform, so damage is never passed on as it is.
//
// Every APPn and COM marker of the input is copied unchanged and in order,
// except that the first EXIF block and the first XMP packet may be replaced. A progressive input
// stays progressive; tables are otherwise the standard ones, as the usual
// lossless tools write them. Only the input's coefficients are held whole;
// a sequential output's are moved from them a block row at a time as they
// are coded (a progressive one, coded scan by scan, is held whole too).

#include "imaging/io/ByteInput.h"
#include "imaging/io/Dest.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
    JpegTransform();
    ~JpegTransform();
    JpegTransform(const JpegTransform&) = delete;
    JpegTransform& operator=(const JpegTransform&) = delete;

    /// Reads and checks the whole JPEG in `jpeg`, which must outlive this
    /// object. False, with the last error set, for damaged data (Corrupt,
    /// Truncated), a picture too large (TooLarge), one whose input and
    /// output blocks would not fit the calling thread's memory budget
    /// (OverBudget) or OutOfMemory.
    bool read(std::span<const std::uint8_t> jpeg);
    /// The same for the file at `path`, read as it goes rather than held in
    /// memory; CannotOpen when it is not an ordinary file that can be read.
    bool readFile(const std::string& path);
    /// The same for `input` (a file read on demand, or memory), which must
    /// outlive this object.
    bool read(const ByteInput& input);
    /// The payload of the input's first EXIF block (starting "Exif\0\0");
    /// empty when it has none or nothing was read.
    std::span<const std::uint8_t> exif() const;

    /// Whether the picture read is large enough for `code` (see Edges).
    bool possible(int code) const;

    /// Writes the picture read, transformed by `code`, into `dest`, with
    /// `exif` (an APP1 payload; none when empty) in place of the input's
    /// EXIF block, and `xmp` (an APP1 payload) in place of its XMP packet
    /// when given. Once per read. False, with the last error set and `dest`
    /// marked failed, for a bad code (BadParameter), nothing read, a picture
    /// too small to transform (Unsupported), OutOfMemory or a failed write
    /// (WriteFailed).
    bool write(Dest& dest, int code, std::span<const std::uint8_t> exif = {},
               std::span<const std::uint8_t> xmp = {});

    /// read() and write() in one, for data in memory.
    static bool apply(std::span<const std::uint8_t> jpeg, Dest& dest, int code);

private:
    struct State;
    /// Reads the picture into a fresh state from the source `attach(state)`
    /// sets up; `attach` returns why it could not (Error::None when it could).
    template <typename Attach> bool readWith(Attach attach);

    std::unique_ptr<State> state_;
};

} // namespace imaging
