/*
 * Decides a file's format by trying tests from the most to the least certain. Fixed signatures
 * come first, then headers whose fields must be plausible, and the signature-less TGA last.
 * Callers holding the whole file pass a byte span, which is reduced to its edges, so both ways in
 * share one set of rules. Nothing is kept between calls, and each test checks the length before it
 * reads a field.
 */
#include "imaging/codecs/FormatDetection.h"

#include "imaging/codecs/CodecSupport.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

using codec::le16;
using codec::le32;

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Two letters alone could begin a text, so the header size must match too. The minimum of 26 bytes
// is the 14-byte file header plus the smallest info header, 12 bytes.
bool looksLikeBmp(std::span<const std::uint8_t> b) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    // The info header's size tells its version; these are all that exist.
    switch (le32(b.data() + 14)) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

bool looksLikeTiff(std::span<const std::uint8_t> b) {
    // Classic TIFF (42) and BigTIFF (43), both byte orders.
    return startsWith(b, {'I', 'I', 42, 0}) || startsWith(b, {'M', 'M', 0, 42}) ||
           startsWith(b, {'I', 'I', 43, 0}) || startsWith(b, {'M', 'M', 0, 43});
}

FileEdges edgesOf(std::span<const std::uint8_t> b) {
    // Clamped so that a file shorter than the tail yields all its bytes rather than an offset
    // below zero.
    const std::size_t tail = std::min(b.size(), FormatDetection::kTailBytes);
    return FileEdges{b, b.size(), b.subspan(b.size() - tail)};
}

} // namespace

bool FormatDetection::looksLikePcx(std::span<const std::uint8_t> b) {
    if (b.size() < 128 || b[0] != 0x0A)
        return false;
    const std::uint8_t version = b[1];
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5)
        return false;
    if (b[2] != 1)
        return false;
    const std::uint8_t bpp = b[3];
    const std::uint8_t planes = b[65];
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8)
        return false;
    if (planes < 1 || planes > 4)
        return false;
    const int xmin = le16(b.data() + 4), ymin = le16(b.data() + 6);
    const int xmax = le16(b.data() + 8), ymax = le16(b.data() + 10);
    if (xmax < xmin || ymax < ymin)
        return false;
    const unsigned bytesPerLine = le16(b.data() + 66);
    // The window is inclusive and a line fills whole bytes: xmin 0, xmax 99 at 1 bit is 100
    // pixels, (100 + 7) / 8 = 13 bytes. Longer lines pass, since they may be padded.
    const unsigned long needed = (static_cast<unsigned long>(xmax - xmin + 1) * bpp + 7) / 8;
    return bytesPerLine >= needed;
}

bool FormatDetection::looksLikeTga(std::span<const std::uint8_t> bytes) {
    return looksLikeTga(edgesOf(bytes));
}

bool FormatDetection::looksLikeTga(const FileEdges& file) {
    static constexpr char kSignature[] = "TRUEVISION-XFILE.";
    const std::span<const std::uint8_t> b = file.head;
    // The 18 bytes compared are the 17 characters and their closing zero. The size must hold an
    // 18-byte header and a 26-byte footer, and a match settles the matter without looking at the
    // header.
    if (file.size >= 18 + 26 && file.tail.size() >= 18 &&
        std::memcmp(file.tail.data() + file.tail.size() - 18, kSignature, sizeof kSignature) == 0)
        return true;
    if (b.size() < 18)
        return false;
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

    if (mapType > 1 || width == 0 || height == 0 || (descriptor & 0xC0) != 0)
        return false;
    const bool mapped = type == 1 || type == 9;
    const bool trueColour = type == 2 || type == 10;
    const bool gray = type == 3 || type == 11;
    if (!mapped && !trueColour && !gray)
        return false;
    const bool mapBitsValid = mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32;
    if (mapped) {
        if (mapType != 1 || mapLength == 0 || !mapBitsValid || (depth != 8 && depth != 16))
            return false;
    } else if (mapType == 1) {
        // A colour map may ride along with an unmapped picture, but then it
        // must still be well formed.
        if (mapLength == 0 || !mapBitsValid)
            return false;
    } else if (mapFirst != 0 || mapLength != 0 || (mapBits != 0 && !mapBitsValid)) {
        // With no colour map its start and length must be zero, but a valid entry size left in the
        // field is tolerated.
        return false;
    }
    if (trueColour && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (gray && depth != 8 && depth != 16)
        return false;
    if ((descriptor & 0x0F) > 8)
        return false;

    // Entries take whole bytes: 256 entries of 15 bits need 256 * 2 = 512. The sums use 64 bits
    // because width * height * 4 can exceed 32.
    const std::uint64_t mapBytes = mapType == 1 ? std::uint64_t{mapLength} * ((mapBits + 7) / 8) : 0;
    const std::uint64_t headerEnd = 18 + idLength + mapBytes;
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * ((depth + 7) / 8);
    // Types 1 to 3 are uncompressed, so their pixel size is known exactly. Run-length data has no
    // predictable length, so there a single byte past the header, ID and map is enough.
    if (type < 9)
        return file.size >= headerEnd + pixelBytes;
    return file.size > headerEnd;
}

FormatCode FormatDetection::guess(std::span<const std::uint8_t> bytes) {
    return guess(edgesOf(bytes));
}

FormatCode FormatDetection::guess(const FileEdges& file) {
    const std::span<const std::uint8_t> b = file.head;
    if (startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return kFormatPng;
    if (startsWith(b, {0xFF, 0xD8, 0xFF}))
        return kFormatJpeg;
    if (looksLikeTiff(b))
        return kFormatTiff;
    if (looksLikeBmp(b))
        return kFormatBmp;
    if (looksLikePcx(b))
        return kFormatPcx;
    // Stays last: its header test accepts many byte patterns and could claim files that a stronger
    // test recognises. It takes the whole edges because it needs the tail and the file size.
    if (looksLikeTga(file))
        return kFormatTga;
    return kFormatUnknown;
}

} // namespace imaging
