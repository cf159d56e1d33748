#pragma once
// Encodes a picture as a single-page TIFF through libtiff: 24-bit pictures
// as 8-bit RGB, 1-bit pictures as bilevel pages written back the way they
// were read.

#include "imaging/Image.h"
#include "imaging/codecs/TiffInfo.h"
#include "imaging/io/Dest.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>

namespace imaging {

class TiffWriter {
public:
    /// 24-bit pictures: `compression` 1 none, 5 LZW, 8 or 32946 Deflate,
    /// 32773 PackBits; 0 and the fax codes 2, 3 and 4, which cannot code
    /// colour, select LZW. LZW and Deflate use horizontal differencing.
    /// 1-bit pictures: `info` (as read) gives photometric, compression,
    /// fill order, Group 3 options and resolution; without it `compression`
    /// (1, 2, 3, 4, 5, 8, 32773, 32946) applies and `palette` decides the
    /// photometric (white at 0: white is zero; black at 0: black is zero;
    /// other colours: a palette page; none: white is zero, as fax pages are).
    /// The caller exchanges the resolutions after a quarter turn.
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter
    /// for impossible pictures or codes, WriteFailed, OutOfMemory). Leaves
    /// `dest` open. `metadata`, when given, goes into tags 700 (XMP) and
    /// 33723 (IPTC).
    static std::uint64_t write(Dest& dest, const Image& image, const Palette* palette, int compression,
                               const TiffInfo* info, const MetadataBlocks* metadata = nullptr);
};

} // namespace imaging
