/*
 * Checks that the picture fits the format, then sends a fixed 18-byte header, the rows one by one
 * through a single reused buffer, and a 26-byte footer to the destination, stopping at the first
 * write that fails.
 */
#include "imaging/codecs/TgaWriter.h"

#include "imaging/codecs/CodecSupport.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

std::uint64_t encode(Dest& dest, const Image& img) {
    std::array<std::uint8_t, 18> header{};
    header[2] = 2; // uncompressed true colour
    codec::putLe16(&header[12], static_cast<std::uint32_t>(img.width));
    codec::putLe16(&header[14], static_cast<std::uint32_t>(img.height));
    header[16] = 24;
    header[17] = 0x20; // top-left origin, no attribute bits
    // The destination may already hold data, so the result is a difference: a 10 x 10 picture
    // gives 18 + 300 + 26 = 344.
    const std::uint64_t before = dest.size();
    if (!dest.write(header.data(), header.size()))
        return 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(img.width) * 3);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* src = img.row(y);
        for (int x = 0; x < img.width; ++x) {
            // TGA stores blue first, so red and blue change places.
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        if (!dest.write(row.data(), row.size()))
            return 0;
    }
    // No extension or developer area: both offsets zero.
    std::array<std::uint8_t, 26> footer{};
    // The 18 bytes include the literal's terminating zero, which TgaReader compares too.
    std::memcpy(&footer[8], "TRUEVISION-XFILE.", 18);
    if (!dest.write(footer.data(), footer.size()))
        return 0;
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t TgaWriter::write(Dest& dest, const Image& image) {
    // The header stores sizes in 16 bits.
    if (!codec::writableImage(image, 24) || image.width > 65535 || image.height > 65535) {
        dest.fail(Error::BadParameter);
        return 0;
    }
    try {
        return encode(dest, image);
    } catch (const std::bad_alloc&) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
}

} // namespace imaging
