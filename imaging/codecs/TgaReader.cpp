/*
 * Turns a TGA file in memory into RGB in one forward pass: header checks, colour map, size checks,
 * pixel loop, and last the blending over white. In decode, colourOf turns stored bytes into RGBA
 * and store puts the result in place, advancing the shared pixel index that also ends the loop.
 * Alpha is gathered in a plane of its own meanwhile, because whether it counts is known only after
 * the last pixel. Bad headers and data leave through fail, which sets the last error, and
 * TgaReader::read adds the case of a failed allocation.
 */
#include "imaging/codecs/TgaReader.h"

#include "imaging/codecs/CodecSupport.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

using codec::le16;
using codec::le32;

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Scales 0..31 to 0..255 with rounding: 16 gives 4095 / 31 = 132, and 31 gives exactly 255.
inline std::uint8_t five(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }

// One stored pixel or colour-map entry of `bytes` bytes, little-endian BGR(A).
inline Rgba unpackColour(const std::uint8_t* p, unsigned bytes) {
    Rgba c;
    // Depth 15 also arrives here as 2 bytes. The top bit becomes alpha 0 or 255, and the caller
    // decides whether it counts.
    if (bytes == 2) {
        const unsigned v = le16(p);
        c.r = five((v >> 10) & 31);
        c.g = five((v >> 5) & 31);
        c.b = five(v & 31);
        c.a = (v & 0x8000) ? 255 : 0;
    } else {
        c.b = p[0];
        c.g = p[1];
        c.r = p[2];
        c.a = bytes == 4 ? p[3] : 255;
    }
    return c;
}

// What the extension area says about alpha: -1 nothing, 0 no alpha,
// 1 straight alpha, 2 premultiplied alpha.
int extensionAlpha(std::span<const std::uint8_t> b) {
    static constexpr char kSignature[] = "TRUEVISION-XFILE.";
    // sizeof includes the terminating zero, so the comparison covers the full 18 bytes that end
    // the 26-byte footer. The minimum size leaves room for the header as well.
    if (b.size() < 18 + 26 || std::memcmp(b.data() + b.size() - 18, kSignature, sizeof kSignature) != 0)
        return -1;
    const std::uint32_t ext = le32(b.data() + b.size() - 26);
    // The area must start behind the header, end before the footer and declare itself long enough
    // to hold byte 494. The sum is taken in 64 bits so that a huge offset cannot wrap round to a
    // small one.
    if (ext < 18 || std::uint64_t{ext} + 495 > b.size() - 26 || le16(b.data() + ext) < 495)
        return -1;
    switch (b[ext + 494]) {
    case 0: case 1: case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

std::optional<Image> decode(std::span<const std::uint8_t> b) {
    if (b.size() < 18)
        return fail(Error::Truncated);
    const unsigned idLength = b[0];
    const unsigned mapType = b[1];
    const unsigned type = b[2];
    const unsigned mapFirst = le16(b.data() + 3);
    const unsigned mapLength = le16(b.data() + 5);
    const unsigned mapBits = b[7];
    const unsigned width = le16(b.data() + 12);
    const unsigned height = le16(b.data() + 14);
    const unsigned depth = b[16];
    const unsigned descriptor = b[17];

    if (type == 32 || type == 33)
        return fail(Error::Unsupported);
    // Run-length types are the raw types plus 8: type 10 becomes base 2, true colour. Types 0 and
    // 8 give a base outside 1 to 3 and are refused below.
    const bool rle = type >= 9;
    const unsigned base = rle ? type - 8 : type;
    if (mapType > 1 || base < 1 || base > 3 || width == 0 || height == 0)
        return fail(Error::Corrupt);
    const bool mapped = base == 1;
    const bool gray = base == 3;
    if (mapped && (mapType != 1 || (depth != 8 && depth != 16)))
        return fail(Error::Corrupt);
    if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return fail(Error::Corrupt);
    if (gray && depth != 8 && depth != 16)
        return fail(Error::Corrupt);
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return fail(Error::Corrupt);
    if (!dimensionsAllowed(width, height))
        return fail(sizeRefusal(width, height));

    std::size_t pos = 18 + idLength;
    const unsigned mapEntryBytes = (mapBits + 7) / 8;
    std::vector<Rgba> map;
    if (mapType == 1) {
        const std::size_t mapBytes = std::size_t{mapLength} * mapEntryBytes;
        if (b.size() < pos + mapBytes)
            return fail(Error::Truncated);
        // True-colour and gray files may carry a map too. It is not unpacked for them, but its
        // bytes must still be skipped to reach the pixels.
        if (mapped) {
            map.resize(mapLength);
            for (unsigned i = 0; i < mapLength; ++i)
                map[i] = unpackColour(b.data() + pos + std::size_t{i} * mapEntryBytes, mapEntryBytes);
        }
        pos += mapBytes;
    }
    if (pos > b.size())
        return fail(Error::Truncated);

    const unsigned pixelBytes = (depth + 7) / 8;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Cannot wrap, because pos was checked against the size just above.
    const std::size_t dataBytes = b.size() - pos;
    // Raw data is checked as a whole here, which is why the pixel loop reads raw pixels without
    // testing for the end.
    if (!rle && pixels * pixelBytes > dataBytes)
        return fail(Error::Truncated);
    // A run packet of 1 + pixelBytes bytes yields at most 128 pixels.
    if (rle && pixels > (std::uint64_t{dataBytes} / (1 + pixelBytes) + 1) * 128)
        return fail(Error::Truncated);

    const unsigned attributeBits = descriptor & 0x0F;
    const int extAlpha = extensionAlpha(b);
    // An extension area that says nothing (-1) leaves the decision to the descriptor's attribute
    // bits; one that says there is no alpha (0) overrules them.
    const bool alpha = attributeBits > 0 && extAlpha != 0 &&
                 ((base == 2 && (depth == 32 || depth == 16)) || (gray && depth == 16) ||
                  (mapped && mapEntryBytes == 4) || (mapped && mapEntryBytes == 2));
    const bool premultiplied = alpha && extAlpha == 2;

    auto img = codec::allocateRgb(width, height, alpha ? pixels : 0);
    if (!img)
        return std::nullopt;
    std::vector<std::uint8_t> alphaPlane;
    if (alpha)
        alphaPlane.assign(pixels, 255);
    bool anyAlpha = false;

    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    const std::uint8_t* p = b.data() + pos;
    const std::uint8_t* end = b.data() + b.size();

    // Turns one stored pixel into RGBA; false for an index outside the map.
    auto colourOf = [&](const std::uint8_t* s, Rgba& c) {
        if (mapped) {
            const unsigned raw = pixelBytes == 1 ? s[0] : le16(s);
            // Stored indices count from mapFirst: with mapFirst 16, a stored 20 is entry 4. The
            // lower bound is tested first because the unsigned subtraction would wrap.
            if (raw < mapFirst || raw - mapFirst >= map.size())
                return false;
            c = map[raw - mapFirst];
        } else if (gray) {
            c.r = c.g = c.b = s[0];
            c.a = pixelBytes == 2 ? s[1] : 255;
        } else {
            c = unpackColour(s, pixelBytes);
        }
        return true;
    };
    std::uint64_t index = 0;
    // Places the next pixel in stored order. In a picture 4 wide and 3 high stored bottom up,
    // index 1 lands in row 2, column 1, or column 2 when rows run right to left.
    auto store = [&](const Rgba& c) {
        const unsigned y = static_cast<unsigned>(index / width);
        const unsigned x = static_cast<unsigned>(index % width);
        const unsigned outY = topDown ? y : height - 1 - y;
        const unsigned outX = rightToLeft ? width - 1 - x : x;
        std::uint8_t* d = img->row(static_cast<int>(outY)) + 3 * std::size_t{outX};
        d[0] = c.r;
        d[1] = c.g;
        d[2] = c.b;
        if (alpha) {
            alphaPlane[std::size_t{outY} * width + outX] = c.a;
            anyAlpha = anyAlpha || c.a != 0;
        }
        ++index;
    };

    Rgba c;
    while (index < pixels) {
        if (!rle) {
            if (!colourOf(p, c))
                return fail(Error::Corrupt);
            p += pixelBytes;
            store(c);
            continue;
        }
        if (p >= end)
            return fail(Error::Truncated);
        // The high bit marks a run and the low seven bits hold the count minus one: 0x83 repeats
        // one pixel 4 times, 0x03 is followed by 4 separate pixels.
        const unsigned packet = *p++;
        const unsigned count = (packet & 0x7F) + 1;
        // Packets may run on into the next row, as older writers do; a run
        // past the last pixel is cut off there.
        const std::uint64_t n = std::min<std::uint64_t>(count, pixels - index);
        if (packet & 0x80) {
            if (static_cast<std::size_t>(end - p) < pixelBytes)
                return fail(Error::Truncated);
            if (!colourOf(p, c))
                return fail(Error::Corrupt);
            p += pixelBytes;
            for (std::uint64_t i = 0; i < n; ++i)
                store(c);
        } else {
            // The packet's full count must be present, even when its last pixels lie past the
            // picture and are dropped.
            if (static_cast<std::uint64_t>(end - p) < std::uint64_t{count} * pixelBytes)
                return fail(Error::Truncated);
            for (std::uint64_t i = 0; i < n; ++i) {
                if (!colourOf(p + i * pixelBytes, c))
                    return fail(Error::Corrupt);
                store(c);
            }
            p += std::size_t{count} * pixelBytes;
        }
    }

    // With alpha zero everywhere the colours stay as stored; blending them would turn the whole
    // picture white.
    if (alpha && anyAlpha) {
        std::uint8_t* d = img->pixels.data();
        // alphaPlane is in output order, so it runs in step with d. This relies on the rows of the
        // picture following each other without padding.
        for (std::size_t i = 0; i < alphaPlane.size(); ++i, d += 3) {
            const unsigned a = alphaPlane[i];
            for (int k = 0; k < 3; ++k)
                d[k] = premultiplied ? codec::premultipliedOverWhite(d[k], a) : codec::overWhite(d[k], a);
        }
    }
    setLastError(Error::None);
    return img;
}

} // namespace

std::optional<Image> TgaReader::read(std::span<const std::uint8_t> bytes) {
    try {
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
