/*
 * Turns a run-length encoded PCX held in memory into RGB rows. The public entry point hands the
 * bytes to decode, which checks the header, picks one of five pixel layouts, prepares a palette
 * and then unpacks and converts one scan line at a time. A single RleStream serves the whole
 * picture, so its read position and unfinished run carry over between rows, and rows must be taken
 * from top to bottom. Failures set the last error and return nothing.
 */
#include "imaging/codecs/PcxReader.h"

#include "imaging/codecs/CodecSupport.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace imaging {

namespace {

using codec::le16;

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteTrailer = 769; // 0x0C and 256 RGB triples

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

// Expands the run-length stream line by line; a run may carry on into the
// next line, as several writers produce.
class RleStream {
public:
    RleStream(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}
    // Writes exactly n bytes, or returns false with the buffer possibly part filled. Input is
    // needed only once the pending run is used up, so a run read at the very end of the data still
    // comes out whole.
    bool fill(std::uint8_t* out, std::size_t n) {
        std::size_t i = 0;
        while (i < n) {
            if (pending_ > 0) {
                // With 10 repeats pending and room for 4, this writes 4 and keeps 6 for the next
                // call.
                const std::size_t k = std::min<std::size_t>(pending_, n - i);
                std::fill(out + i, out + i + k, value_);
                pending_ -= static_cast<unsigned>(k);
                i += k;
                continue;
            }
            if (p_ >= end_)
                return false;
            const std::uint8_t b = *p_++;
            if ((b & 0xC0) == 0xC0) {
                if (p_ >= end_)
                    return false;
                // The low six bits are the count: 0xC5 0x20 gives five bytes of 0x20. A count of
                // zero consumes its value byte and produces nothing. A literal of 0xC0 or above
                // has to be stored as a run of one.
                pending_ = b & 0x3F;
                value_ = *p_++;
            } else {
                out[i++] = b;
            }
        }
        return true;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    unsigned pending_ = 0;
    std::uint8_t value_ = 0;
};

std::optional<Image> decode(std::span<const std::uint8_t> b) {
    if (b.size() < kHeaderSize)
        return fail(Error::Truncated);
    const std::uint8_t* h = b.data();
    if (h[0] != 0x0A || h[2] != 1)
        return fail(Error::Corrupt);
    const unsigned bpp = h[3];
    const unsigned planes = h[65];
    const int xmin = le16(h + 4), ymin = le16(h + 6), xmax = le16(h + 8), ymax = le16(h + 10);
    const unsigned bytesPerLine = le16(h + 66);
    if (xmax < xmin || ymax < ymin)
        return fail(Error::Corrupt);
    // Both corners are inclusive: xmin 0 and xmax 639 make 640 columns.
    const std::int64_t width = xmax - xmin + 1;
    const std::int64_t height = ymax - ymin + 1;

    enum class Kind { Mono, Planar, Packed, Indexed8, Rgb } kind;
    if (bpp == 1 && planes == 1)
        kind = Kind::Mono;
    else if (bpp == 1 && planes >= 2 && planes <= 4)
        kind = Kind::Planar;
    else if ((bpp == 2 || bpp == 4) && planes == 1)
        kind = Kind::Packed;
    else if (bpp == 8 && planes == 1)
        kind = Kind::Indexed8;
    else if (bpp == 8 && (planes == 3 || planes == 4))
        kind = Kind::Rgb;
    else if ((bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8) && planes >= 1 && planes <= 4)
        return fail(Error::Unsupported);
    else
        return fail(Error::Corrupt);
    // Rounded up to whole bytes: 10 pixels at 1 bit need 17 / 8 = 2. This keeps the pixel loop's
    // reads inside their plane.
    if (bytesPerLine < (width * bpp + 7) / 8)
        return fail(Error::Corrupt);
    if (!dimensionsAllowed(width, height))
        return fail(sizeRefusal(width, height));

    std::array<std::uint8_t, 256 * 3> palette{};
    const std::uint8_t* dataEnd = b.data() + b.size();
    if (kind == Kind::Indexed8) {
        // The size test keeps the trailer from overlapping the header. Moving dataEnd back stops
        // palette bytes from being decoded as pixels.
        if (b.size() >= kHeaderSize + kPaletteTrailer && b[b.size() - kPaletteTrailer] == 0x0C) {
            std::copy_n(b.data() + b.size() - 768, 768, palette.begin());
            dataEnd -= kPaletteTrailer;
        } else {
            for (unsigned i = 0; i < 256; ++i)
                palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<std::uint8_t>(i);
        }
    } else if (kind == Kind::Mono) {
        // Entry 0 stays black from the zero initialisation.
        palette[3] = palette[4] = palette[5] = 255;
    } else {
        // Sixteen entries suffice, as packed and planar indexes never exceed 15.
        std::copy_n(h + 16, 48, palette.begin());
    }

    // Includes any padding, which must be unpacked too or later planes and rows would shift.
    const std::size_t lineBytes = std::size_t{bytesPerLine} * planes;
    const std::size_t dataBytes = static_cast<std::size_t>(dataEnd - (b.data() + kHeaderSize));
    // Two bytes expand to at most 63; anything more is a lie about the size.
    if (static_cast<std::uint64_t>(lineBytes) * static_cast<std::uint64_t>(height) > (std::uint64_t{dataBytes} + 2) * 32)
        return fail(Error::Truncated);

    auto img = codec::allocateRgb(width, height);
    if (!img)
        return std::nullopt;
    std::vector<std::uint8_t> line(lineBytes);
    RleStream rle(b.data() + kHeaderSize, dataEnd);
    for (std::int64_t y = 0; y < height; ++y) {
        if (!rle.fill(line.data(), line.size()))
            return fail(Error::Truncated);
        std::uint8_t* d = img->row(static_cast<int>(y));
        const std::uint8_t* s = line.data();
        for (std::int64_t x = 0; x < width; ++x, d += 3) {
            unsigned index = 0;
            switch (kind) {
            case Kind::Mono:
                index = (s[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case Kind::Planar:
                for (unsigned p = 0; p < planes; ++p)
                    index |= ((s[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
                break;
            case Kind::Packed: {
                const unsigned perByte = 8 / bpp;
                // The leftmost pixel sits in the highest bits: at 2 bits, x = 5 reads byte 1 with
                // shift 4.
                const unsigned shift = 8 - bpp * (1 + static_cast<unsigned>(x % perByte));
                index = (s[x / perByte] >> shift) & ((1u << bpp) - 1);
                break;
            }
            case Kind::Indexed8:
                index = s[x];
                break;
            case Kind::Rgb:
                if (planes == 4) {
                    const unsigned a = s[3 * bytesPerLine + x];
                    d[0] = codec::overWhite(s[x], a);
                    d[1] = codec::overWhite(s[bytesPerLine + x], a);
                    d[2] = codec::overWhite(s[2 * bytesPerLine + x], a);
                } else {
                    d[0] = s[x];
                    d[1] = s[bytesPerLine + x];
                    d[2] = s[2 * bytesPerLine + x];
                }
                // Continues the pixel loop, skipping the palette lookup that would overwrite these
                // samples.
                continue;
            }
            d[0] = palette[3 * index];
            d[1] = palette[3 * index + 1];
            d[2] = palette[3 * index + 2];
        }
    }
    setLastError(Error::None);
    return img;
}

} // namespace

std::optional<Image> PcxReader::read(std::span<const std::uint8_t> bytes) {
    try {
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
