/*
 * Reads the first page of a TIFF into 24-bit RGB or, for a bilevel page, into 1-bit rows, and
 * serves size and metadata queries from the same opening steps. openPage and readLayout come
 * first; decode then weighs the claimed size against the data present before it allocates the
 * picture. planDirect chooses the path: strips or tiles are decoded into contiguous rows that
 * RowSink converts or copies, and what it declines goes through libtiff's RGBA interface. The
 * Layout is shared by these steps, and its colour map pointers belong to the open handle, so the
 * handle must outlive the conversion.
 */
#include "imaging/codecs/TiffReader.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/codecs/TiffMemoryIo.h"
#include "imaging/colour/IccProfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

namespace {

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

enum class Kind { Gray, Palette, Rgb, Cmyk, Lab };

// The page's header fields, filled by readLayout, followed by the conversion plan that planDirect
// adds from kind onwards, apart from tiled. A bilevel read skips planDirect and keeps the plan's
// defaults.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 1;
    std::uint16_t spp = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t inkSet = INKSET_CMYK;
    Kind kind = Kind::Gray;
    unsigned colours = 1;  // colour samples before any extra samples
    int alpha = -1;        // sample index of the alpha channel
    bool associated = false;
    bool minIsWhite = false;
    // Red, green and blue tables inside libtiff's own memory; they are not freed here and end with
    // the handle.
    std::uint16_t* map[3] = {nullptr, nullptr, nullptr};
    bool map8 = false; // colour map written with 8-bit values
    bool tiled = false;
};

// Opens the first page; nullptr with the last error set on failure.
std::unique_ptr<TiffMemoryIo> openPage(const ByteInput& in) {
    std::uint8_t b[8] = {};
    // The header is read by hand first, so that a read error and a file under 8 bytes get their
    // own errors before libtiff sees the data.
    const long long got = in.read(0, b, sizeof b);
    if (got < 0) {
        setLastError(Error::ReadFailed);
        return nullptr;
    }
    if (got < 8) {
        setLastError(Error::Truncated);
        return nullptr;
    }
    auto io = TiffMemoryIo::openRead(in);
    if (!io->tiff()) {
        // A first directory beyond the end is a cut-off file.
        const bool le = b[0] == 'I';
        const std::uint32_t first = le ? codec::le32(b + 4)
                                       : (std::uint32_t{b[4]} << 24) | (std::uint32_t{b[5]} << 16) |
                                             (std::uint32_t{b[6]} << 8) | b[7];
        // Bytes 2 and 3 add up to 42 in either byte order of a classic TIFF. In a file of 5000
        // bytes, a first directory at 9000 therefore reports Truncated; a header without that mark
        // reports Corrupt.
        setLastError(b[2] + b[3] == 42 && first >= in.size() ? Error::Truncated : Error::Corrupt);
        return nullptr;
    }
    return io;
}

// Bits of one stored pixel, which both header fields may push far beyond
// what an int holds.
std::uint64_t storedPixelBits(const Layout& l) {
    return std::uint64_t{l.bits} * l.spp;
}

bool readLayout(TIFF* tif, Layout& l) {
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    // The defaulted getters supply the TIFF default when a tag is absent, so a file without
    // BitsPerSample counts as 1 bit.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    // Without a Photometric tag the number of samples decides: three or more are taken as RGB,
    // fewer as gray with black at zero.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (l.photometric == PHOTOMETRIC_SEPARATED)
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkSet);
    // No sample is wider than 64 bits; a header saying otherwise is broken,
    // and its sizes would overflow the arithmetic below.
    if (l.bits == 0 || l.bits > 64 || l.spp == 0)
        return false;
    l.tiled = TIFFIsTiled(tif) != 0;
    // With one sample the planar configuration means nothing.
    if (l.spp == 1)
        l.planar = PLANARCONFIG_CONTIG;
    return true;
}

// Overwrites the defaults in TiffInfo only for what the file states, so an absent tag leaves, for
// example, orientation 1.
void fillInfo(TIFF* tif, const Layout& l, TiffInfo& info) {
    info.photometric = l.photometric;
    info.compression = l.compression;
    std::uint16_t v16 = 0;
    if (TIFFGetField(tif, TIFFTAG_FILLORDER, &v16))
        info.fillOrder = v16;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &v16))
        info.orientation = v16;
    float x = 0, y = 0;
    // A resolution counts when both axes are present. The unit is inch unless the file names
    // another, which is the TIFF default.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
        info.xResolution = x;
        info.yResolution = y;
        info.resolutionUnit = RESUNIT_INCH;
        if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &v16))
            info.resolutionUnit = v16;
    }
    std::uint32_t v32 = 0;
    // The Group 3 options have a meaning for that one compression, so for others the field stays
    // 0.
    if (l.compression == COMPRESSION_CCITTFAX3 && TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &v32))
        info.t4Options = static_cast<std::uint16_t>(v32);
}

// The condition for a 1-bit read: one sample of one bit whose values are black and white or index
// a colour map.
bool isBilevel(const Layout& l) {
    return l.bits == 1 && l.spp == 1 &&
           (l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK ||
            l.photometric == PHOTOMETRIC_PALETTE);
}

// Decides how the samples become RGB; false when only libtiff's RGBA
// interface can read the page.
bool planDirect(TIFF* tif, Layout& l) {
    // The converter treats samples as unsigned integers; signed and floating-point data is left to
    // the RGBA interface.
    if (l.sampleFormat != SAMPLEFORMAT_UINT && l.sampleFormat != SAMPLEFORMAT_VOID)
        return false;
    if (l.compression == COMPRESSION_OJPEG)
        return false;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        l.kind = Kind::Gray;
        l.colours = 1;
        l.minIsWhite = l.photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_PALETTE:
        l.kind = Kind::Palette;
        l.colours = 1;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &l.map[0], &l.map[1], &l.map[2]))
            return false;
        break;
    case PHOTOMETRIC_RGB:
        l.kind = Kind::Rgb;
        l.colours = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // libtiff's JPEG codec converts to RGB itself; other YCbCr data
        // needs the RGBA interface's subsampling support.
        if (l.compression != COMPRESSION_JPEG || l.bits != 8)
            return false;
        // Must be set before decode and the readers ask libtiff for strip, tile and row sizes:
        // with subsampled colour, the converted RGB rows are larger than the stored YCbCr ones.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.kind = Kind::Rgb;
        l.colours = 3;
        break;
    case PHOTOMETRIC_CIELAB:
        l.kind = Kind::Lab;
        l.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (l.inkSet != INKSET_CMYK)
            return false;
        l.kind = Kind::Cmyk;
        l.colours = 4;
        break;
    default:
        return false;
    }
    // Fewer samples than the colour model needs would make the converter read into the next pixel.
    if (l.spp < l.colours || l.spp > 16)
        return false;
    const bool wide = l.bits == 8 || l.bits == 16;
    // Samples below 8 bits are accepted for one-sample pixels alone, since rawSample finds them
    // from the pixel number without regard to spp.
    const bool narrow = (l.bits == 1 || l.bits == 2 || l.bits == 4) && l.spp == 1 &&
                        (l.kind == Kind::Gray || l.kind == Kind::Palette);
    if (!wide && !narrow)
        return false;
    if (l.planar == PLANARCONFIG_SEPARATE && !wide)
        return false;
    if (l.spp > l.colours) {
        std::uint16_t count = 0;
        std::uint16_t* types = nullptr;
        // Only the first extra sample is considered. An RGB page with four samples marked as alpha
        // gets alpha index 3, right behind its colours.
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &types) && count > 0 && types) {
            // Unspecified extra samples carry no meaning for display.
            if (types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA) {
                l.alpha = static_cast<int>(l.colours);
                l.associated = types[0] == EXTRASAMPLE_ASSOCALPHA;
            }
        }
    }
    if (l.kind == Kind::Palette) {
        // Some writers store 8-bit values in the 16-bit colour map.
        const std::size_t n = std::size_t{1} << l.bits;
        // Assumes 8-bit values until an entry of 256 or more is found, which ends the loop. A
        // 4-bit page has 16 entries to look at.
        l.map8 = true;
        for (std::size_t i = 0; i < n && l.map8; ++i)
            l.map8 = l.map[0][i] < 256 && l.map[1][i] < 256 && l.map[2][i] < 256;
    }
    return true;
}

// Largest factor by which the compression can expand data; 0 when unbounded.
std::uint64_t maxExpansion(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1032;
    case COMPRESSION_JPEG:
        return 1024;
    default:
        return 0;
    }
}

struct StrileExtent {
    std::uint64_t bytes = 0; // compressed bytes present in the file
    bool cutOff = false;     // some strip or tile reaches past the end
};

// Adds up how much of the strips or tiles lies inside the file. With 1000 bytes, one at offset 900
// claiming 300 adds 100 and sets cutOff.
StrileExtent strileExtent(TIFF* tif, std::size_t fileSize) {
    StrileExtent e;
    const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t count = TIFFGetStrileByteCount(tif, i);
        // An empty strip past the end is no sign of a cut-off file, so it needs a count above
        // zero. Leaving here also keeps fileSize - offset below from wrapping.
        if (offset >= fileSize) {
            e.cutOff = e.cutOff || count > 0;
            continue;
        }
        // Compared by subtraction, because offset + count could overflow with values taken from a
        // broken file.
        if (count > fileSize - offset)
            e.cutOff = true;
        e.bytes += std::min<std::uint64_t>(count, fileSize - offset);
    }
    return e;
}

// Turns rows of contiguous samples into 24-bit RGB.
class RowConverter {
public:
    explicit RowConverter(const Layout& l) : l_(l) {}

    void convert(const std::uint8_t* s, std::uint8_t* d) const {
        const std::uint32_t w = l_.width;
        // Plain 8-bit RGB is already in the output form. With three samples there is no alpha to
        // apply, so the copy loses nothing.
        if (l_.bits == 8 && l_.kind == Kind::Rgb && l_.spp == 3) {
            std::memcpy(d, s, std::size_t{w} * 3);
            return;
        }
        for (std::uint32_t x = 0; x < w; ++x, d += 3) {
            unsigned c[4] = {0, 0, 0, 0}; // 16-bit colour samples
            for (unsigned i = 0; i < l_.colours; ++i)
                c[i] = sample(s, x, i);
            unsigned r, g, b;
            switch (l_.kind) {
            case Kind::Gray:
                // Where zero means white the scale is turned round: 0 becomes 65535 and 65535
                // becomes 0.
                r = g = b = l_.minIsWhite ? 65535 - c[0] : c[0];
                break;
            case Kind::Palette: {
                const unsigned index = rawSample(s, x, 0);
                r = mapValue(l_.map[0][index]);
                g = mapValue(l_.map[1][index]);
                b = mapValue(l_.map[2][index]);
                break;
            }
            case Kind::Rgb:
                r = c[0];
                g = c[1];
                b = c[2];
                break;
            case Kind::Lab:
                lab(rawSample(s, x, 0), rawSample(s, x, 1), rawSample(s, x, 2), r, g, b);
                break;
            case Kind::Cmyk:
            default:
                r = ink(c[0], c[3]);
                g = ink(c[1], c[3]);
                b = ink(c[2], c[3]);
                break;
            }
            // Alpha is applied after the colour conversion, so palette, Lab and CMYK pages are
            // laid over white as RGB too.
            if (l_.alpha >= 0) {
                const unsigned a = sample(s, x, static_cast<unsigned>(l_.alpha));
                r = over(r, a);
                g = over(g, a);
                b = over(b, a);
            }
            d[0] = codec::to8(r);
            d[1] = codec::to8(g);
            d[2] = codec::to8(b);
        }
    }

private:
    // The stored value of sample i of pixel x.
    unsigned rawSample(const std::uint8_t* s, std::uint32_t x, unsigned i) const {
        switch (l_.bits) {
        case 16: {
            std::uint16_t v;
            // libtiff has already put 16-bit samples in the machine's byte order. The copy avoids
            // depending on the alignment of the row.
            std::memcpy(&v, s + 2 * (std::size_t{x} * l_.spp + i), 2);
            return v;
        }
        case 8:
            return s[std::size_t{x} * l_.spp + i];
        default: { // 1, 2 or 4 bits, one sample per pixel
            // Samples are packed from the high bit down. At 2 bits, pixel 5 starts at bit 10: byte
            // 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
            const std::size_t bit = std::size_t{x} * l_.bits;
            return (s[bit >> 3] >> (8 - l_.bits - (bit & 7))) & ((1u << l_.bits) - 1);
        }
        }
    }
    // Sample i of pixel x scaled to 16 bits.
    unsigned sample(const std::uint8_t* s, std::uint32_t x, unsigned i) const {
        const unsigned v = rawSample(s, x, i);
        if (l_.bits == 16)
            return v;
        // The factor is exact for 1, 2, 4 and 8 bits, so the largest value reaches 65535: 15 *
        // 4369 at 4 bits, 255 * 257 at 8 bits.
        return v * (65535u / ((1u << l_.bits) - 1));
    }
    // CIE L*a*b* (D65 white, a* and b* signed) to 16-bit sRGB.
    void lab(unsigned lv, unsigned av, unsigned bv, unsigned& r, unsigned& g, unsigned& b) const {
        const bool wide = l_.bits == 16;
        const double L = lv * 100.0 / (wide ? 65535.0 : 255.0);
        // The casts restore the sign: the 8-bit value 0xF6 is -10. In 16 bits a step is 1/256, so
        // 0x0100 is 1.0.
        const double A = wide ? static_cast<std::int16_t>(av) / 256.0 : static_cast<std::int8_t>(av);
        const double B = wide ? static_cast<std::int16_t>(bv) / 256.0 : static_cast<std::int8_t>(bv);
        const double fy = (L + 16) / 116, fx = fy + A / 500, fz = fy - B / 200;
        constexpr double kEpsilon = 216.0 / 24389, kKappa = 24389.0 / 27;
        // Undoes the L*a*b* curve: a cube, with a straight line near black where the cube does not
        // apply.
        auto inverse = [&](double f) { return f * f * f > kEpsilon ? f * f * f : (116 * f - 16) / kKappa; };
        const double X = 0.95047 * inverse(fx);
        // The limit kKappa * kEpsilon is 8, so L above 8 takes the cube and darker values the
        // straight line. L = 100 with a and b at 0 gives Y = 1, which ends as white.
        const double Y = L > kKappa * kEpsilon ? fy * fy * fy : L / kKappa;
        const double Z = 1.08883 * inverse(fz);
        auto encode = [](double v) {
            // Colours outside sRGB can come out negative. They take the linear branch, so pow
            // never sees a negative base, and the clamp then makes them 0.
            v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
        };
        r = encode(3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z);
        g = encode(-0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z);
        b = encode(0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z);
    }
    // A factor of 257 spreads 8-bit map values over the full range: 200 becomes 51400 and 255
    // becomes 65535.
    unsigned mapValue(std::uint16_t v) const { return l_.map8 ? v * 257u : v; }
    // Light left by one ink and black together, rounded to nearest. Ink 13107 without black leaves
    // 52428; full black leaves 0 whatever the ink.
    static unsigned ink(unsigned c, unsigned k) {
        return static_cast<unsigned>((std::uint64_t{65535u - c} * (65535u - k) + 32767) / 65535);
    }
    unsigned over(unsigned c, unsigned a) const {
        // Associated alpha is already multiplied into the colour, so just the white share is
        // added: c = 0 with a = 32768 gives 32767. The cap catches colours larger than their
        // alpha, which would go past white.
        if (l_.associated) {
            const unsigned v = c + 65535u - a;
            return v > 65535u ? 65535u : v;
        }
        return static_cast<unsigned>((std::uint64_t{c} * a + std::uint64_t{65535u} * (65535u - a) + 32767) /
                                     65535);
    }

    // Held by reference, so the Layout must outlive the converter. In decode both are locals and
    // the Layout is declared first.
    const Layout& l_;
};

// Where decoded rows of contiguous samples go.
class RowSink {
public:
    RowSink(Image& img, const Layout& l, bool bilevel) : img_(img), conv_(l), bilevel_(bilevel) {}
    void put(std::uint32_t y, const std::uint8_t* row) {
        std::uint8_t* d = img_.row(static_cast<int>(y));
        if (!bilevel_) {
            conv_.convert(row, d);
            return;
        }
        std::memcpy(d, row, img_.stride);
        // Clears the bits behind the last pixel, which the file may leave at random. A row of 10
        // pixels takes 2 bytes, so spare is 6 and the mask 0xC0 keeps the last two pixels.
        if (const unsigned spare = static_cast<unsigned>(img_.stride * 8 - img_.width))
            d[img_.stride - 1] &= static_cast<std::uint8_t>(0xFF << spare);
    }

private:
    Image& img_;
    RowConverter conv_;
    bool bilevel_;
};

bool readStrips(TIFF* tif, const Layout& l, RowSink& sink) {
    const std::uint64_t scanline = TIFFScanlineSize64(tif);
    const std::uint64_t needed = (std::uint64_t{l.width} * l.bits * (l.planar == PLANARCONFIG_CONTIG ? l.spp : 1) + 7) / 8;
    // The converter reads as many bytes as the header implies, so a shorter libtiff scanline would
    // let it run past the row buffer.
    if (scanline < needed)
        return false;
    if (l.planar == PLANARCONFIG_CONTIG) {
        std::vector<std::uint8_t> row(scanline);
        for (std::uint32_t y = 0; y < l.height; ++y) {
            // Rows are asked for in rising order, because compressed strips can only be decoded
            // forwards.
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                return false;
            sink.put(y, row.data());
        }
        return true;
    }
    // Separate planes: one strip of each plane per band of rows.
    if (l.bits % 8 != 0)
        return false;
    std::uint32_t rowsPerStrip = l.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The default for a missing tag is a huge number meaning one strip for the whole picture. The
    // clamp turns it into the height and also rules out 0, which would keep the loop from
    // advancing.
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, l.height);
    const std::size_t bytesPerSample = l.bits / 8;
    const std::size_t planeStrip = static_cast<std::size_t>(scanline) * rowsPerStrip;
    // Planes behind the colours are decoded just as far as the alpha channel; RGB with alpha needs
    // four, and further ones are skipped.
    const unsigned used = l.alpha >= 0 ? static_cast<unsigned>(l.alpha) + 1 : l.colours;
    std::vector<std::uint8_t> planes(planeStrip * used);
    // Laid out for spp samples, as the converter expects. Places of planes that are not decoded
    // stay zero and are not looked at.
    std::vector<std::uint8_t> row(std::size_t{l.width} * l.spp * bytesPerSample, 0);
    for (std::uint32_t top = 0; top < l.height; top += rowsPerStrip) {
        for (unsigned s = 0; s < used; ++s) {
            if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, static_cast<std::uint16_t>(s)),
                                     planes.data() + planeStrip * s, static_cast<tmsize_t>(planeStrip)) < 0)
                return false;
        }
        // The last band may be shorter: 100 rows in strips of 32 leave 4.
        const std::uint32_t rows = std::min(rowsPerStrip, l.height - top);
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (unsigned s = 0; s < used; ++s) {
                const std::uint8_t* src = planes.data() + planeStrip * s + scanline * r;
                // Interleaves the planes: sample s of pixel x goes to place x * spp + s of the
                // gathered row.
                for (std::uint32_t x = 0; x < l.width; ++x)
                    std::memcpy(&row[(std::size_t{x} * l.spp + s) * bytesPerSample], src + x * bytesPerSample,
                                bytesPerSample);
            }
            sink.put(top + r, row.data());
        }
    }
    return true;
}

bool readTiles(TIFF* tif, const Layout& l, RowSink& sink, std::uint64_t rawImageBytes) {
    std::uint32_t tileW = 0, tileH = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH) ||
        tileW == 0 || tileH == 0)
        return false;
    const bool contig = l.planar == PLANARCONFIG_CONTIG;
    const std::uint64_t pixelBits = std::uint64_t{l.bits} * (contig ? l.spp : 1u);
    // Tiles are joined by copying whole bytes, so a tile row that ends in the middle of a byte
    // cannot be handled.
    if ((std::uint64_t{tileW} * pixelBits) % 8 != 0)
        return false;
    const std::uint64_t tileRow = std::uint64_t{tileW} * pixelBits / 8;
    const std::uint64_t tileBytes = TIFFTileSize64(tif);
    // A tile larger than the whole picture and than any sensible tile is a
    // hostile header.
    if (tileBytes < tileRow * tileH || tileBytes > std::max<std::uint64_t>(rawImageBytes, 16u << 20))
        return false;
    const std::size_t bytesPerSample = l.bits / 8;
    if (!contig && bytesPerSample == 0)
        return false;
    // The band holds one row of tiles across the picture as contiguous samples, even when the file
    // keeps its planes apart.
    const std::uint64_t bandRow = (std::uint64_t{l.width} * l.bits * l.spp + 7) / 8;
    const std::uint32_t bandRows = std::min(tileH, l.height);
    std::vector<std::uint8_t> tile(tileBytes);
    std::vector<std::uint8_t> band(bandRow * bandRows, 0);
    const unsigned used = contig ? 1 : (l.alpha >= 0 ? static_cast<unsigned>(l.alpha) + 1 : l.colours);
    for (std::uint32_t top = 0; top < l.height; top += tileH) {
        const std::uint32_t rows = std::min(tileH, l.height - top);
        for (std::uint32_t left = 0; left < l.width; left += tileW) {
            // Tiles keep their full size at the edges, so the padding must not be copied. In a
            // picture 100 wide with tiles of 64, the second tile starts at 64 and gives 36
            // columns.
            const std::uint32_t cols = std::min(tileW, l.width - left);
            for (unsigned s = 0; s < used; ++s) {
                if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, static_cast<std::uint16_t>(s)),
                                        tile.data(), static_cast<tmsize_t>(tileBytes)) < 0)
                    return false;
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const std::uint8_t* src = tile.data() + tileRow * r;
                    std::uint8_t* dst = band.data() + bandRow * r;
                    if (contig) {
                        // left is a multiple of the tile width, which the check above ties to
                        // whole bytes, so this division leaves no remainder.
                        const std::uint64_t at = std::uint64_t{left} * pixelBits / 8;
                        std::memcpy(dst + at, src, static_cast<std::size_t>((std::uint64_t{cols} * pixelBits + 7) / 8));
                    } else {
                        for (std::uint32_t x = 0; x < cols; ++x)
                            std::memcpy(dst + ((std::size_t{left} + x) * l.spp + s) * bytesPerSample,
                                        src + x * bytesPerSample, bytesPerSample);
                    }
                }
            }
        }
        // Rows go out once the tiles across the full width are in the band; before that they are
        // incomplete.
        for (std::uint32_t r = 0; r < rows; ++r)
            sink.put(top + r, band.data() + bandRow * r);
    }
    return true;
}

// Frees what TIFFRGBAImageBegin set up on each return after it. It is created after that call has
// succeeded, so it never ends an image that was not begun.
struct RgbaImageEnd {
    TIFFRGBAImage* img;
    ~RgbaImageEnd() { TIFFRGBAImageEnd(img); }
};

// libtiff's RGBA interface for variants the direct path does not cover.
std::optional<Image> readThroughRgba(TIFF* tif, const Layout& l, Error onFailure) {
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return fail(Error::Unsupported);
    // The interface decodes into a raster of four bytes per pixel first.
    auto img = codec::allocateRgb(l.width, l.height, std::uint64_t{l.width} * l.height * 4);
    if (!img)
        return std::nullopt;
    TIFFRGBAImage rgba{};
    // The argument 1 tells libtiff to stop at the first decoding error, so damaged data ends in
    // onFailure and not in a partly filled picture.
    if (!TIFFRGBAImageBegin(&rgba, tif, 1, message))
        return fail(Error::Unsupported);
    RgbaImageEnd end{&rgba};
    // Rows in stored order, as on the direct path.
    rgba.req_orientation = rgba.orientation;
    std::vector<std::uint32_t> raster(std::size_t{l.width} * l.height);
    if (!TIFFRGBAImageGet(&rgba, raster.data(), l.width, l.height))
        return fail(onFailure);
    for (std::uint32_t y = 0; y < l.height; ++y) {
        const std::uint32_t* s = raster.data() + std::size_t{y} * l.width;
        std::uint8_t* d = img->row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < l.width; ++x, d += 3) {
            // The interface hands out alpha already multiplied in.
            const unsigned a = TIFFGetA(s[x]);
            d[0] = codec::premultipliedOverWhite(TIFFGetR(s[x]), a);
            d[1] = codec::premultipliedOverWhite(TIFFGetG(s[x]), a);
            d[2] = codec::premultipliedOverWhite(TIFFGetB(s[x]), a);
        }
    }
    return img;
}

// The page's colour profile travels with the pixels when it describes them
// as they come out: RGB for colour, gray for a bilevel page kept at 1 bit.
void keepProfile(TIFF* tif, Image& img) {
    // The bytes belong to libtiff, so they are copied into the picture before the handle closes.
    std::uint32_t length = 0;
    const std::uint8_t* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &data) && data &&
        keepIccProfile({data, length}, img.bitsPerPixel == 1 ? 1 : 3))
        img.iccProfile.assign(data, data + length);
}

// Working memory of the direct path besides the picture: a strip or tile of
// the file decoded, and the rows gathered from it.
std::uint64_t directWorkBytes(TIFF* tif, const Layout& l) {
    // decode passes the result to the allocation along with the picture size, so the work buffers
    // are counted before any of them is made.
    const std::uint64_t row = (std::uint64_t{l.width} * storedPixelBits(l) + 7) / 8;
    if (l.tiled) {
        std::uint32_t tileH = 0;
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH);
        return TIFFTileSize64(tif) + row * std::min(tileH, l.height);
    }
    const std::uint64_t strip = TIFFStripSize64(tif);
    // Separate planes are counted for every sample, although readStrips may decode fewer; the
    // figure is an upper estimate.
    return l.planar == PLANARCONFIG_SEPARATE ? strip * l.spp + row : strip + row;
}

std::optional<Image> decode(const ByteInput& in, int bitsPerPixel, Palette* palette) {
    // Cleared before any check, so a failed read or one that yields 24 bits leaves no entries from
    // an earlier picture.
    if (palette)
        palette->clear();
    if (bitsPerPixel != 24 && bitsPerPixel != 1)
        return fail(Error::BadParameter);
    auto io = openPage(in);
    if (!io)
        return std::nullopt;
    TIFF* tif = io->tiff();
    Layout l;
    if (!readLayout(tif, l))
        return fail(Error::Corrupt);
    // Must come before the size arithmetic and the allocation below, which take width and height
    // as given.
    if (!dimensionsAllowed(l.width, l.height))
        return fail(sizeRefusal(l.width, l.height));
    // A compression this libtiff was built without is Unsupported, not Corrupt: the file may be in
    // order.
    if (!TIFFIsCODECConfigured(l.compression))
        return fail(Error::Unsupported);
    const bool bilevel = bitsPerPixel == 1;
    if (bilevel && !isBilevel(l))
        return fail(Error::BadParameter);

    // Also decides how later failures are named: if some strip or tile runs past the end of the
    // file, a decoding error is reported as Truncated.
    const StrileExtent extent = strileExtent(tif, in.size());
    // Each row is rounded up to whole bytes before multiplying: 10 pixels of 1 bit take 2 bytes,
    // so 50 rows take 100.
    const std::uint64_t rawImageBytes = (std::uint64_t{l.width} * l.bits * l.spp + 7) / 8 * l.height;
    // Fax codes have no fixed factor and give 0, which skips this test. The row count bounds them
    // further down: 100 bytes allow at most 864 rows.
    const std::uint64_t factor = maxExpansion(l.compression);
    if (factor != 0 && rawImageBytes > extent.bytes * factor + 65536)
        return fail(Error::Truncated);
    // Fax coding spends at least one bit on every row.
    if ((l.compression == COMPRESSION_CCITTFAX3 || l.compression == COMPRESSION_CCITTFAX4 ||
         l.compression == COMPRESSION_CCITTRLE || l.compression == COMPRESSION_CCITTRLEW) &&
        l.height > extent.bytes * 8 + 64)
        return fail(Error::Truncated);
    auto failure = [&]() { return fail(extent.cutOff ? Error::Truncated : Error::Corrupt); };

    // A bilevel read needs no plan, since its bits are copied as stored. For the rest, planDirect
    // must run before the work size is taken, because it may change libtiff's colour mode.
    if (!bilevel && !planDirect(tif, l)) {
        auto img = readThroughRgba(tif, l, extent.cutOff ? Error::Truncated : Error::Corrupt);
        if (img) {
            keepProfile(tif, *img);
            setLastError(Error::None);
        }
        return img;
    }
    const std::uint64_t work = directWorkBytes(tif, l);
    auto img = bilevel ? codec::allocateBilevel(l.width, l.height, work)
                       : codec::allocateRgb(l.width, l.height, work);
    if (!img)
        return std::nullopt;
    // The sink refers to the picture and the Layout and owns neither; both stay in place until the
    // rows are read.
    RowSink sink(*img, l, bilevel);
    const bool ok = l.tiled ? readTiles(tif, l, sink, rawImageBytes) : readStrips(tif, l, sink);
    if (!ok)
        return failure();
    // Filled for 1-bit reads alone, with one entry per pixel value. Since the bits are not
    // inverted on reading, the entries carry the difference between white at zero and black at
    // zero.
    if (palette && bilevel) {
        if (l.photometric == PHOTOMETRIC_PALETTE) {
            std::uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
            if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &bl)) {
                // The same test as in planDirect, repeated for the two entries used here because a
                // bilevel read does not go through it.
                bool eight = true;
                for (int i = 0; i < 2; ++i)
                    eight = eight && r[i] < 256 && g[i] < 256 && bl[i] < 256;
                for (int i = 0; i < 2; ++i) {
                    auto v = [&](std::uint16_t c) -> std::uint32_t { return eight ? c : codec::to8(c); };
                    // Red goes into the low byte: full red and no green or blue gives 0x000000FF.
                    palette->push_back(v(r[i]) | (v(g[i]) << 8) | (v(bl[i]) << 16));
                }
            }
        } else if (l.photometric == PHOTOMETRIC_MINISWHITE) {
            *palette = {0x00FFFFFFu, 0x00000000u};
        } else {
            *palette = {0x00000000u, 0x00FFFFFFu};
        }
    }
    keepProfile(tif, *img);
    setLastError(Error::None);
    return img;
}

} // namespace

std::optional<TiffDims> TiffReader::dims(std::span<const std::uint8_t> bytes) {
    // The temporary input lives until the call returns, and the result holds values only, so
    // nothing refers to it afterwards.
    return dims(MemoryInput(bytes));
}

std::optional<TiffDims> TiffReader::dims(const ByteInput& input) {
    try {
        // Reads header fields without decoding pixels or asking for the codec, so dims can succeed
        // on a page that read refuses as Unsupported.
        auto io = openPage(input);
        if (!io)
            return std::nullopt;
        Layout l;
        if (!readLayout(io->tiff(), l)) {
            setLastError(Error::Corrupt);
            return std::nullopt;
        }
        if (!dimensionsAllowed(l.width, l.height)) {
            setLastError(sizeRefusal(l.width, l.height));
            return std::nullopt;
        }
        TiffDims d;
        d.width = static_cast<int>(l.width);
        d.height = static_cast<int>(l.height);
        d.bitsPerPixel = static_cast<int>(std::min<std::uint64_t>(storedPixelBits(l), INT_MAX));
        fillInfo(io->tiff(), l, d.info);
        setLastError(Error::None);
        return d;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
}

MetadataBlocks TiffReader::metadata(const ByteInput& input) {
    // Larger blocks are not metadata a picture needs.
    constexpr std::uint32_t kMaxBlock = 8u << 20;
    MetadataBlocks blocks;
    try {
        auto io = openPage(input);
        // A file that cannot be opened gives empty blocks with the error from openPage left set;
        // one that merely lacks metadata ends with Error::None.
        if (!io)
            return blocks;
        TIFF* tif = io->tiff();
        std::uint32_t length = 0;
        const char* xmp = nullptr;
        // The text is copied with its stated length, since the packet need not end in a zero and
        // the pointer is libtiff's.
        if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &length, &xmp) && xmp && length > 0 && length <= kMaxBlock)
            blocks.xmp.assign(xmp, length);
        // libtiff hands the tag over as bytes, whether the file stores it as
        // UNDEFINED or, as many writers do, as LONGs.
        std::uint32_t count = 0;
        const std::uint8_t* iptc = nullptr;
        if (TIFFGetField(tif, TIFFTAG_RICHTIFFIPTC, &count, &iptc) && iptc && count > 0 &&
            count <= kMaxBlock) {
            blocks.iptc.assign(iptc, iptc + count);
            // Writers of LONGs pad the datasets with zeros.
            while (!blocks.iptc.empty() && blocks.iptc.back() == 0)
                blocks.iptc.pop_back();
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    setLastError(Error::None);
    return blocks;
}

std::optional<Image> TiffReader::read(std::span<const std::uint8_t> bytes, int bitsPerPixel,
                                      Palette* palette) {
    return read(MemoryInput(bytes), bitsPerPixel, palette);
}

std::optional<Image> TiffReader::read(const ByteInput& input, int bitsPerPixel, Palette* palette) {
    try {
        // An exception unwinds decode's locals first, so the TIFF handle and the unfinished
        // picture are released before the error is set.
        return decode(input, bitsPerPixel, palette);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
