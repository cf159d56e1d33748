/*
 * Encodes one 24-bit or 1-bit image as a TIFF that is built whole in memory, then handed to the
 * Dest in a single write. The public entry checks the image and turns allocation failures into an
 * error; encode sets the tags, feeds libtiff row by row and collects the bytes. The palette and
 * the TiffInfo shape bilevel output only, while the ICC profile and metadata can go into either
 * kind. Tag order matters, since libtiff interprets some tags through others set before them.
 */
#include "imaging/codecs/TiffWriter.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/codecs/TiffMemoryIo.h"
#include "imaging/colour/IccProfile.h"

#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

// Picks the scheme for 24-bit output. CCITT codes only 1-bit data, so those requests, like 0,
// become LZW; an unlisted value is refused and leaves `code` untouched.
bool colourCompression(int requested, std::uint16_t& code) {
    switch (requested) {
    case 0:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
        code = COMPRESSION_LZW;
        return true;
    case COMPRESSION_NONE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
        code = static_cast<std::uint16_t>(requested);
        return true;
    case COMPRESSION_DEFLATE:
        code = COMPRESSION_ADOBE_DEFLATE; // the registered code for the same coding
        return true;
    default:
        return false;
    }
}

// 0 is not accepted here, unlike in colourCompression, so a bilevel write asking for 0 succeeds
// only when `info` supplies a listed scheme.
bool bilevelCompression(int requested) {
    switch (requested) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return true;
    default:
        return false;
    }
}

// Widens one 8-bit channel to the 16-bit colour map range. Multiplying by 257 repeats the byte, so
// 0xFF becomes 65535 and 0x80 becomes 0x8080.
std::uint16_t colourMapValue(std::uint32_t colour, int shift) {
    return static_cast<std::uint16_t>(((colour >> shift) & 0xFF) * 257);
}

bool setBilevelFields(TIFF* tif, const Palette* palette, int compression, const TiffInfo* info) {
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    // A bilevel photometric in `info` wins over the palette. The pixel bits are written unchanged
    // either way; this tag only says how to read them.
    if (info && (info->photometric == PHOTOMETRIC_MINISWHITE || info->photometric == PHOTOMETRIC_MINISBLACK ||
                 info->photometric == PHOTOMETRIC_PALETTE)) {
        photometric = info->photometric;
    } else if (palette && palette->size() >= 2) {
        // The top byte is masked off so that it cannot spoil the comparison with pure black and
        // white.
        const std::uint32_t c0 = (*palette)[0] & 0xFFFFFF, c1 = (*palette)[1] & 0xFFFFFF;
        if (c0 == 0xFFFFFF && c1 == 0)
            photometric = PHOTOMETRIC_MINISWHITE;
        else if (c0 == 0 && c1 == 0xFFFFFF)
            photometric = PHOTOMETRIC_MINISBLACK;
        else
            photometric = PHOTOMETRIC_PALETTE;
    }
    // The scheme in `info` replaces the requested one if it can code 1-bit data; otherwise the
    // request stands and must itself be listed.
    int code = compression;
    if (info && bilevelCompression(info->compression))
        code = info->compression;
    if (!bilevelCompression(code))
        return false;
    if (code == COMPRESSION_DEFLATE)
        code = COMPRESSION_ADOBE_DEFLATE;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, code);
    if (photometric == PHOTOMETRIC_PALETTE) {
        // Black and white stay in force when `info` asks for a palette page but fewer than two
        // colours were passed.
        std::uint16_t r[2] = {0, 65535}, g[2] = {0, 65535}, b[2] = {0, 65535};
        if (palette && palette->size() >= 2) {
            for (int i = 0; i < 2; ++i) {
                // Red sits in the low byte of a palette entry and blue in the third.
                r[i] = colourMapValue((*palette)[i], 0);
                g[i] = colourMapValue((*palette)[i], 8);
                b[i] = colourMapValue((*palette)[i], 16);
            }
        }
        // libtiff reads 2^BitsPerSample entries from each array, so the depth of 1 has to be set
        // before this call.
        TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
    }
    if (info) {
        if (info->fillOrder == FILLORDER_LSB2MSB)
            TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        // libtiff knows this tag only once the Group 3 codec has been selected through the
        // compression tag.
        if (code == COMPRESSION_CCITTFAX3)
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, std::uint32_t{info->t4Options});
        if (info->resolutionUnit != 0 && info->xResolution > 0 && info->yResolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, info->xResolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, info->yResolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, info->resolutionUnit);
        }
    }
    return true;
}

// The XMP packet and the IPTC datasets as they are (libtiff counts both in
// bytes).
void setMetadata(TIFF* tif, const MetadataBlocks& metadata) {
    // TIFFSetField is variadic and converts nothing, so the count must be passed as exactly 32
    // bits.
    if (!metadata.xmp.empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(metadata.xmp.size()),
                     metadata.xmp.data());
    if (!metadata.iptc.empty())
        TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(metadata.iptc.size()),
                     metadata.iptc.data());
}

std::uint64_t encode(Dest& dest, const Image& img, const Palette* palette, int compression,
                     const TiffInfo* info, const MetadataBlocks* metadata) {
    auto io = TiffMemoryIo::openWrite();
    TIFF* tif = io->tiff();
    if (!tif) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(img.height));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::size_t rowBytes;
    if (img.bitsPerPixel == 24) {
        std::uint16_t code = 0;
        if (!colourCompression(compression, code)) {
            dest.fail(Error::BadParameter);
            return 0;
        }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, code);
        // The predictor tag belongs to the LZW and Deflate codecs, so it must follow the
        // compression tag.
        if (code == COMPRESSION_LZW || code == COMPRESSION_ADOBE_DEFLATE)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        rowBytes = static_cast<std::size_t>(img.width) * 3;
    } else {
        if (!setBilevelFields(tif, palette, compression, info)) {
            dest.fail(Error::BadParameter);
            return 0;
        }
        // Rounds up to whole bytes: a width of 10 gives 17 / 8 = 2.
        rowBytes = (static_cast<std::size_t>(img.width) + 7) / 8;
    }
    if (iccProfileFits(img.iccProfile, img.bitsPerPixel == 1 ? 1 : 3))
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(img.iccProfile.size()),
                     img.iccProfile.data());
    if (metadata)
        setMetadata(tif, *metadata);
    // The default strip height is worked out from the row size, so width, depth and samples per
    // pixel must be set by now.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // libtiff codes in place (the predictor rewrites the row), so each row
    // goes through a scratch copy.
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < img.height; ++y) {
        std::memcpy(row.data(), img.row(y), rowBytes);
        // Clears the unused low bits of the last byte so that stray data is not stored. For a
        // width of 10 the mask is 0xC0, which keeps two pixels.
        if (img.bitsPerPixel == 1 && img.width % 8 != 0)
            row.back() &= static_cast<std::uint8_t>(0xFF << (8 - img.width % 8));
        if (TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            dest.fail(Error::WriteFailed);
            return 0;
        }
    }
    std::vector<std::uint8_t> bytes;
    // Nothing has reached `dest` before this point, so an encoding failure leaves no partial file
    // there.
    if (!io->finish(bytes)) {
        dest.fail(Error::WriteFailed);
        return 0;
    }
    if (!dest.write(bytes.data(), bytes.size()))
        return 0;
    setLastError(Error::None);
    return bytes.size();
}

} // namespace

std::uint64_t TiffWriter::write(Dest& dest, const Image& image, const Palette* palette, int compression,
                                const TiffInfo* info, const MetadataBlocks* metadata) {
    // Any depth other than 1 is checked against 24, because encode treats whatever is not 24-bit
    // as bilevel.
    if (!codec::writableImage(image, image.bitsPerPixel == 1 ? 1 : 24)) {
        dest.fail(Error::BadParameter);
        return 0;
    }
    try {
        return encode(dest, image, palette, compression, info, metadata);
    } catch (const std::bad_alloc&) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
}

} // namespace imaging
