#pragma once
// Small pieces every codec of this library shares: byte-order reads, the
// rules that turn alpha and 16-bit samples into 24-bit RGB, and checked
// allocation of output pictures.

#include "imaging/Error.h"
#include "imaging/Image.h"
#include "imaging/Limits.h"
#include "imaging/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>

namespace imaging::codec {

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void putLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}

/// A colour sample with straight (unassociated) alpha laid over white: the
/// product shows and writes pictures without transparency, and white is what
/// photo viewers put behind transparent parts.
inline std::uint8_t overWhite(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255u * (255u - alpha) + 127u) / 255u);
}
/// The same for a sample already multiplied by its alpha.
inline std::uint8_t premultipliedOverWhite(unsigned colour, unsigned alpha) {
    const unsigned v = colour + 255u - alpha;
    return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}
/// 16-bit samples to 8 bits, rounded to nearest (v / 257); gamma untouched.
inline std::uint8_t to8(unsigned v16) { return static_cast<std::uint8_t>((v16 + 128u) / 257u); }
/// 16-bit straight alpha over white at full precision, then rounded to 8 bits.
inline std::uint8_t overWhite16(std::uint64_t colour, std::uint64_t alpha) {
    const std::uint64_t v = (colour * alpha + 65535u * (65535u - alpha) + 32767u) / 65535u;
    return to8(static_cast<unsigned>(v));
}

/// A zero-filled 24-bit picture, or nothing with the last error set
/// (TooLarge beyond the limits, OverBudget when it and the decoder's own
/// `decoderBytes` do not fit the thread's MemoryBudget, OutOfMemory).
inline std::optional<Image> allocateRgb(std::int64_t width, std::int64_t height,
                                        std::uint64_t decoderBytes = 0) {
    if (!dimensionsAllowed(width, height)) {
        setLastError(sizeRefusal(width, height));
        return std::nullopt;
    }
    if (!MemoryBudget::admit(width, height, 24, decoderBytes))
        return std::nullopt;
    try {
        return Image::rgb(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
}

/// A zero-filled 1-bit picture with rows of (width + 7) / 8 bytes.
inline std::optional<Image> allocateBilevel(std::int64_t width, std::int64_t height,
                                            std::uint64_t decoderBytes = 0) {
    if (!dimensionsAllowed(width, height)) {
        setLastError(sizeRefusal(width, height));
        return std::nullopt;
    }
    if (!MemoryBudget::admit(width, height, 1, decoderBytes))
        return std::nullopt;
    try {
        Image img;
        img.width = static_cast<int>(width);
        img.height = static_cast<int>(height);
        img.bitsPerPixel = 1;
        img.stride = (static_cast<std::size_t>(width) + 7) / 8;
        img.pixels.assign(img.stride * static_cast<std::size_t>(height), 0);
        return img;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
}

/// True when `img` is a well-formed picture of `bits` per pixel an encoder
/// may read; otherwise records BadParameter.
inline bool writableImage(const Image& img, int bits) {
    if (img.bitsPerPixel != bits || !dimensionsAllowed(img.width, img.height)) {
        setLastError(Error::BadParameter);
        return false;
    }
    const std::size_t rowBytes = bits == 24 ? static_cast<std::size_t>(img.width) * 3
                                            : (static_cast<std::size_t>(img.width) + 7) / 8;
    if (img.stride < rowBytes ||
        img.pixels.size() < img.stride * static_cast<std::size_t>(img.height - 1) + rowBytes) {
        setLastError(Error::BadParameter);
        return false;
    }
    return true;
}

} // namespace imaging::codec
