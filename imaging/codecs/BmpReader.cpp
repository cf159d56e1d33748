/*
 * Decodes a BMP held in memory into 24-bit RGB, top row first. parseHeader() brings the header
 * variants into one Header and refuses what cannot be decoded; decode() then chooses the path by
 * bit depth and compression. Depths up to 8 load a palette and go to decodeRle() or
 * decodeUncompressed(), 24-bit pixels are copied with their channels swapped, and 16- and 32-bit
 * pixels are split by channel masks. Later steps rely on what parseHeader() has established, such
 * as a positive size within the limits, so it must run first.
 */
#include "imaging/codecs/BmpReader.h"

#include "imaging/codecs/CodecSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

namespace imaging {

namespace {

using codec::le16;
using codec::le32;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
};

// One colour channel described by a bit mask.
struct Channel {
    // For the mask 0x7C00 shift is 10 and max is 31. A mask of 0 leaves max at 0 and marks a
    // channel the picture does not have.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    static std::optional<Channel> fromMask(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask == 0)
            return c;
        c.shift = std::countr_zero(mask);
        const std::uint32_t bits = mask >> c.shift;
        // A run of ones plus one shares no bit with the run: 0x1F & 0x20 is 0, while the broken
        // run 0x1B & 0x1C gives 0x18. For a full 32-bit mask the sum wraps to 0, which passes as
        // well.
        if ((bits & (bits + 1)) != 0)
            return std::nullopt; // not one contiguous run of bits
        c.max = bits;
        return c;
    }
    std::uint8_t value(std::uint32_t pixel) const {
        if (max == 0)
            return 0;
        // Scales to 0..255 with rounding: 16 of 31 gives (16 * 255 + 15) / 31 = 132. Needs 64 bits
        // because a channel may be up to 32 bits wide.
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    std::int64_t width = 0;
    // Negative in the file for top-down rows; parseHeader() stores the absolute value and sets
    // topDown, so later code sees a positive height.
    std::int64_t height = 0; // positive: rows bottom-up
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool hasMasks = false;
    std::size_t paletteOffset = 0;
    unsigned paletteEntrySize = 4;
    std::size_t pixelOffset = 0;
};

struct Palette {
    std::array<std::uint8_t, 256 * 3> rgb{};
    unsigned count = 0;
};

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

// `err` is set ahead of each group of checks to the error that a bare `return false` then reports,
// so moving a check can change its error. It means nothing when the result is true.
bool parseHeader(std::span<const std::uint8_t> b, Header& h, Error& err) {
    err = Error::Corrupt;
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M')
        return false;
    err = Error::Truncated;
    // The 14-byte file header plus the 4-byte size field that tells the header variants apart.
    if (b.size() < 18)
        return false;
    const std::uint32_t headerSize = le32(b.data() + 14);
    const std::uint8_t* p = b.data() + 14;
    const bool os2v2 = headerSize == 16 || headerSize == 64;
    // The oldest header has unsigned 16-bit sides, so it cannot describe top-down rows, and its
    // palette entries lack the fourth byte.
    if (headerSize == 12) {
        if (b.size() < 14 + 12)
            return false;
        h.width = le16(p + 4);
        h.height = le16(p + 6);
        h.bits = le16(p + 10);
        h.paletteEntrySize = 3;
    } else if (headerSize == 16 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
               headerSize == 64 || headerSize == 108 || headerSize == 124) {
        if (b.size() < 14 + headerSize)
            return false;
        h.width = static_cast<std::int32_t>(le32(p + 4));
        h.height = static_cast<std::int32_t>(le32(p + 8));
        h.bits = le16(p + 14);
        // Short headers end before some fields, which then keep their defaults: a 16-byte header
        // means uncompressed pixels and a full palette.
        if (headerSize >= 20)
            h.compression = le32(p + 16);
        if (headerSize >= 36)
            h.colorsUsed = le32(p + 32);
        // The 64-byte OS/2 header is longer than 52 bytes too but holds other fields at this
        // place, so no masks are read from it.
        if (headerSize >= 52 && !os2v2) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = le32(p + 40 + 4 * i);
            if (headerSize >= 56)
                h.masks[3] = le32(p + 52);
            h.hasMasks = true;
        }
    } else {
        err = Error::Corrupt;
        return false;
    }
    err = Error::Unsupported;
    // The numbers 3 and 4 mean something else in OS/2 headers than in the enum above, so this test
    // comes before the general ones.
    if (os2v2 && (h.compression == 3 || h.compression == 4))
        return false; // OS/2 Huffman 1D and RLE24
    if (h.compression == kJpeg || h.compression == kPng)
        return false;
    err = Error::Corrupt;
    if (h.compression > kAlphaBitfields)
        return false;

    std::size_t afterHeader = 14 + headerSize;
    if (headerSize == 40 && (h.compression == kBitfields || h.compression == kAlphaBitfields)) {
        // The masks follow a version 1 header.
        const unsigned count = h.compression == kBitfields ? 3 : 4;
        if (b.size() < afterHeader + 4 * count) {
            err = Error::Truncated;
            return false;
        }
        for (unsigned i = 0; i < count; ++i)
            h.masks[i] = le32(b.data() + afterHeader + 4 * i);
        h.hasMasks = true;
        afterHeader += 4 * count;
    }
    h.paletteOffset = afterHeader;
    h.pixelOffset = le32(b.data() + 10);

    if (h.height < 0) {
        h.topDown = true;
        // Held in 64 bits, so even the most negative 32-bit height can be negated.
        h.height = -h.height;
    }
    if (h.width == 0 || h.height == 0) {
        err = Error::NoPixels;
        return false;
    }
    if (h.width < 0)
        return false;
    switch (h.bits) {
    case 1: case 4: case 8: case 24:
        break;
    case 16: case 32:
        break;
    default:
        return false;
    }
    if ((h.compression == kRle8 && h.bits != 8) || (h.compression == kRle4 && h.bits != 4))
        return false;
    if ((h.compression == kBitfields || h.compression == kAlphaBitfields) && h.bits != 16 && h.bits != 32)
        return false;
    // Pixels may not overlap the header or the masks; a gap is allowed and is where the palette
    // lies.
    if (h.pixelOffset < afterHeader)
        return false;
    // Set before the test; the caller ignores it when the size is allowed.
    err = sizeRefusal(h.width, h.height);
    return dimensionsAllowed(h.width, h.height);
}

bool readPalette(std::span<const std::uint8_t> b, const Header& h, Palette& pal, Error& err) {
    const unsigned maximum = 1u << h.bits;
    // Zero means the full palette, 256 entries at 8 bits; a count above that is cut to it.
    unsigned count = h.colorsUsed == 0 || h.colorsUsed > maximum ? maximum : h.colorsUsed;
    // Some writers claim more colours than they store before the pixels;
    // the palette is what actually lies between the header and the pixels.
    const std::size_t end = std::min<std::size_t>(h.pixelOffset, b.size());
    const std::size_t available = end > h.paletteOffset ? (end - h.paletteOffset) / h.paletteEntrySize : 0;
    if (available < count)
        count = static_cast<unsigned>(available);
    // At least one entry is required, which decodeRle() relies on when it fills the picture with
    // colour 0.
    if (count == 0) {
        err = h.pixelOffset > b.size() ? Error::Truncated : Error::Corrupt;
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* e = b.data() + h.paletteOffset + std::size_t{i} * h.paletteEntrySize;
        // Entries are stored blue, green, red; a fourth byte is skipped by the entry size.
        pal.rgb[i * 3] = e[2];
        pal.rgb[i * 3 + 1] = e[1];
        pal.rgb[i * 3 + 2] = e[0];
    }
    pal.count = count;
    return true;
}

// False for an index past the stored palette, which callers report as Corrupt rather than
// inventing a colour.
inline bool putIndex(const Palette& pal, std::uint8_t* dst, unsigned index) {
    if (index >= pal.count)
        return false;
    dst[0] = pal.rgb[index * 3];
    dst[1] = pal.rgb[index * 3 + 1];
    dst[2] = pal.rgb[index * 3 + 2];
    return true;
}

// The leftmost pixel sits in the highest bits: at 4 bits pixel 0 is the upper half of byte 0, and
// at 1 bit pixel 10 is byte 1 shifted right by 5.
bool decodeIndexedRow(const std::uint8_t* src, unsigned bits, const Palette& pal, Image& img, std::uint8_t* dst) {
    const int w = img.width;
    for (int x = 0; x < w; ++x) {
        unsigned index;
        if (bits == 8)
            index = src[x];
        else if (bits == 4)
            index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        else
            index = (src[x >> 3] >> (7 - (x & 7))) & 1;
        if (!putIndex(pal, dst + 3 * x, index))
            return false;
    }
    return true;
}

struct Fields {
    Channel c[4];
};

std::optional<Image> decodeUncompressed(std::span<const std::uint8_t> b, const Header& h, const Palette* pal,
                                        const Fields* fields) {
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving a row of 12 bytes of
    // which 9 hold pixels. The length check below comes before the allocation, so a short file
    // with a large claimed size costs no memory.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32) * 4;
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(h.width) * h.bits + 7) / 8;
    // The last row's padding may be missing; its pixels may not.
    if (h.pixelOffset > b.size() || b.size() - h.pixelOffset < rowBytes * (h.height - 1) + lastRowBytes)
        return fail(Error::Truncated);
    auto img = codec::allocateRgb(h.width, h.height);
    if (!img)
        return std::nullopt;
    // The first pass stores the colours as they are and notes whether any pixel has a nonzero
    // alpha.
    const bool alpha = fields && fields->c[3].mask != 0;
    bool anyAlpha = false;
    for (std::int64_t y = 0; y < h.height; ++y) {
        const std::uint8_t* src = b.data() + h.pixelOffset + rowBytes * y;
        // The file starts with the bottom row unless topDown is set: with 4 rows, row 0 of the
        // file becomes row 3 of the picture.
        std::uint8_t* dst = img->row(static_cast<int>(h.topDown ? y : h.height - 1 - y));
        if (pal) {
            if (!decodeIndexedRow(src, h.bits, *pal, *img, dst))
                return fail(Error::Corrupt);
        } else if (h.bits == 24) {
            for (std::int64_t x = 0; x < h.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            for (std::int64_t x = 0; x < h.width; ++x) {
                const std::uint32_t v = h.bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
                dst[3 * x] = fields->c[0].value(v);
                dst[3 * x + 1] = fields->c[1].value(v);
                dst[3 * x + 2] = fields->c[2].value(v);
                if (alpha && fields->c[3].value(v) != 0)
                    anyAlpha = true;
            }
        }
    }
    if (alpha && anyAlpha) {
        // Second pass only when the alpha channel carries something: many
        // writers leave it zero, which must not turn the picture white.
        for (std::int64_t y = 0; y < h.height; ++y) {
            const std::uint8_t* src = b.data() + h.pixelOffset + rowBytes * y;
            std::uint8_t* dst = img->row(static_cast<int>(h.topDown ? y : h.height - 1 - y));
            for (std::int64_t x = 0; x < h.width; ++x) {
                const std::uint32_t v = h.bits == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
                const unsigned a = fields->c[3].value(v);
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = codec::overWhite(dst[3 * x + c], a);
            }
        }
    }
    setLastError(Error::None);
    return img;
}

// Run-length encoded 4- and 8-bit pixels. Pixels a run places beyond the
// right edge are dropped; pixels no run reaches keep palette colour 0.
std::optional<Image> decodeRle(std::span<const std::uint8_t> b, const Header& h, const Palette& pal) {
    if (h.pixelOffset >= b.size())
        return fail(Error::Truncated);
    const std::size_t dataBytes = b.size() - h.pixelOffset;
    // A two-byte code yields at most 255 pixels or ends a row; more than
    // 32768 pixels per byte of data can only be a hostile header.
    if (static_cast<std::uint64_t>(h.width) * h.height > (std::uint64_t{dataBytes} + 2) * 32768)
        return fail(Error::Truncated);
    auto img = codec::allocateRgb(h.width, h.height);
    if (!img)
        return std::nullopt;
    for (std::size_t i = 0; i < img->pixels.size(); i += 3) {
        img->pixels[i] = pal.rgb[0];
        img->pixels[i + 1] = pal.rgb[1];
        img->pixels[i + 2] = pal.rgb[2];
    }
    const std::uint8_t* p = b.data() + h.pixelOffset;
    const std::uint8_t* end = b.data() + b.size();
    const bool four = h.compression == kRle4;
    std::int64_t x = 0, y = 0;
    // Beyond the right edge x still advances but the index is not looked up, so a dropped pixel
    // cannot fail the decode. The row needs no check: y changes only between runs, and the loop
    // has tested it.
    auto put = [&](unsigned index) {
        if (x < h.width) {
            std::uint8_t* row = img->row(static_cast<int>(h.topDown ? y : h.height - 1 - y));
            if (!putIndex(pal, row + 3 * x, index))
                return false;
        }
        ++x;
        return true;
    };
    while (y < h.height) {
        if (end - p < 2)
            return fail(Error::Truncated);
        const unsigned count = p[0];
        const unsigned value = p[1];
        p += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                // A 4-bit run alternates the two halves of its byte: count 3 with value 0x3A gives
                // 3, 10, 3.
                const unsigned index = four ? ((i & 1) ? value & 0x0F : value >> 4) : value;
                if (!put(index))
                    return fail(Error::Corrupt);
            }
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (end - p < 2)
                return fail(Error::Truncated);
            // Moves right and on by whole rows without drawing; a jump past the last row simply
            // ends the loop.
            x += p[0];
            y += p[1];
            p += 2;
        } else { // absolute run of `value` pixels, padded to a whole word
            // Five 4-bit pixels take 3 bytes, padded to 4. Only the 3 must be present; the step
            // below stops at the end of the data when the padding byte is missing.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (static_cast<std::size_t>(end - p) < bytes)
                return fail(Error::Truncated);
            for (unsigned i = 0; i < value; ++i) {
                const unsigned index = four ? ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i];
                if (!put(index))
                    return fail(Error::Corrupt);
            }
            p += std::min<std::size_t>(padded, static_cast<std::size_t>(end - p));
        }
    }
    setLastError(Error::None);
    return img;
}

std::optional<Image> decode(std::span<const std::uint8_t> b) {
    Header h;
    Error err = Error::None;
    if (!parseHeader(b, h, err))
        return fail(err);
    // Small depths need a palette whatever their compression, so it is read before the paths
    // divide.
    if (h.bits <= 8) {
        Palette pal;
        if (!readPalette(b, h, pal, err))
            return fail(err);
        if (h.compression == kRle4 || h.compression == kRle8)
            return decodeRle(b, h, pal);
        if (h.compression != kRgb)
            return fail(Error::Corrupt);
        return decodeUncompressed(b, h, &pal, nullptr);
    }
    if (h.bits == 24) {
        if (h.compression != kRgb)
            return fail(Error::Corrupt);
        return decodeUncompressed(b, h, nullptr, nullptr);
    }
    // Masks from the header count only when the compression asks for them; plain 16-bit pixels use
    // 5 bits per colour, and the unset alpha mask of 0 means opaque.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
        for (int i = 0; i < 4; ++i)
            masks[i] = h.masks[i];
        if (h.compression == kBitfields && !h.hasMasks)
            return fail(Error::Corrupt);
    } else if (h.compression != kRgb) {
        return fail(Error::Corrupt);
    } else if (h.bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        // The fourth byte of a plain 32-bit bitmap is unused.
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    Fields fields;
    std::uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        if (h.bits == 16 && masks[i] > 0xFFFF)
            return fail(Error::Corrupt);
        // `seen` gathers the bits claimed so far, so a bit shared by two channels is caught at the
        // second one.
        if ((seen & masks[i]) != 0)
            return fail(Error::Corrupt); // overlapping channels
        seen |= masks[i];
        auto c = Channel::fromMask(masks[i]);
        if (!c)
            return fail(Error::Corrupt);
        fields.c[i] = *c;
    }
    // A single missing colour is accepted and decodes as 0, but with all three missing there is no
    // picture to show.
    if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0)
        return fail(Error::Corrupt);
    return decodeUncompressed(b, h, nullptr, &fields);
}

} // namespace

std::optional<Image> BmpReader::read(std::span<const std::uint8_t> bytes) {
    // The size limits still admit large pictures, so a failed allocation is expected here and
    // becomes an error result.
    try {
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
