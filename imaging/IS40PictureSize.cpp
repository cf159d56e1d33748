/*
 * Finds a picture's size by guessing its format from the content and then looking where that
 * format states it. PNG, BMP, PCX and TGA sizes are picked from fixed header offsets here, while
 * JPEG, TIFF, WebP and HEIF are left to their own parsers. The fixed offsets hold only because the
 * guess has already settled the format.
 */
#include "imaging/IS40PictureSize.h"

#include "imaging/Error.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/codecs/HeifReader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <webp/decode.h>

namespace imaging {

namespace {

std::optional<PictureSize> none(Error e) {
    setLastError(e);
    return std::nullopt;
}

// Starts at the last byte, the most significant: 80 02 becomes 0x02, then 0x0280, which is 640.
// `bytes` may be at most 4, or the high bytes are shifted out.
std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

std::uint32_t be32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would
    // run into the sign bit.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The first bytes of the data, where the simple formats keep their size.
template <std::size_t N> bool head(const Source& source, std::array<std::uint8_t, N>& bytes, std::size_t need) {
    // Asks for the whole buffer but accepts `need` bytes, so a file shorter than 64 bytes still
    // passes. The comparison is signed, so a negative result counts as too few.
    return source.readAt(source.position(), bytes.data(), N) >= static_cast<long long>(need);
}

} // namespace

std::optional<PictureSize> IS40_GetPictureSize(Source& source) {
    const int format = IS40_GuessFileType(source);
    std::array<std::uint8_t, 64> h{};
    switch (format) {
    case kFormatJpeg: {
        const auto info = IS40_GetJPGDims(source);
        return info ? std::optional<PictureSize>({info->width, info->height}) : std::nullopt;
    }
    case kFormatTiff: {
        const auto dims = IS40_GetTIFFDims(source);
        return dims ? std::optional<PictureSize>({dims->width, dims->height}) : none(Error::Corrupt);
    }
    case kFormatPng:
        // 24 bytes cover the 8-byte signature, the IHDR chunk's length and type, and its width and
        // height at 16 and 20. Masking the top bit keeps both values from turning negative as int.
        if (!head(source, h, 24))
            return none(Error::Truncated);
        return PictureSize{static_cast<int>(be32(&h[16]) & 0x7FFFFFFF), static_cast<int>(be32(&h[20]) & 0x7FFFFFFF)};
    case kFormatBmp: {
        if (!head(source, h, 26))
            return none(Error::Truncated);
        // The field at 14 is the size of the info header, which tells the two layouts apart.
        if (le(&h[14], 4) == 12) // the OS/2 header: 16-bit sizes
            return PictureSize{static_cast<int>(le(&h[18], 2)), static_cast<int>(le(&h[20], 2))};
        const auto width = static_cast<std::int32_t>(le(&h[18], 4));
        const auto height = static_cast<std::int32_t>(le(&h[22], 4));
        // A negative height marks rows stored top first, so -480 means 480. INT32_MIN is turned
        // away because it has no positive counterpart for std::abs.
        if (width < 0 || height == INT32_MIN)
            return none(Error::Corrupt);
        return PictureSize{width, std::abs(height)};
    }
    case kFormatPcx: {
        if (!head(source, h, 12))
            return none(Error::Truncated);
        // PCX stores the corners of the picture, both inclusive: 0 to 639 is 640 wide. Corners in
        // the wrong order can give a negative size, which is returned as 0.
        const int width = static_cast<int>(le(&h[8], 2)) - static_cast<int>(le(&h[4], 2)) + 1;
        const int height = static_cast<int>(le(&h[10], 2)) - static_cast<int>(le(&h[6], 2)) + 1;
        return PictureSize{width < 0 ? 0 : width, height < 0 ? 0 : height};
    }
    case kFormatTga:
        if (!head(source, h, 18))
            return none(Error::Truncated);
        return PictureSize{static_cast<int>(le(&h[12], 2)), static_cast<int>(le(&h[14], 2))};
    case kFormatWebp: {
        // The chunks that state the size come first.
        std::array<std::uint8_t, 4096> w{};
        // A file shorter than the buffer is fine; only the bytes actually read are given to
        // WebPGetInfo.
        const long long got = source.readAt(source.position(), w.data(), w.size());
        int width = 0;
        int height = 0;
        if (got <= 0 || !WebPGetInfo(w.data(), static_cast<std::size_t>(got), &width, &height))
            return none(Error::Corrupt);
        return PictureSize{width, height};
    }
    case kFormatHeic:
    case kFormatAvif: {
        const auto size = HeifReader::size(SourceInput(source));
        return size ? std::optional<PictureSize>({size->first, size->second}) : std::nullopt;
    }
    default:
        return none(Error::Unsupported);
    }
}

} // namespace imaging
