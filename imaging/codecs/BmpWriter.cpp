/*
 * Encodes a picture in one forward pass. The public entry validates the picture, then the encoder
 * works out every size, emits a 54-byte header and streams the rows through a single reused
 * buffer. Because sizes are known before the first pixel, nothing written has to be patched
 * afterwards.
 */
#include "imaging/codecs/BmpWriter.h"

#include "imaging/codecs/CodecSupport.h"

#include <array>
#include <new>
#include <vector>

namespace imaging {

namespace {

using codec::putLe16;
using codec::putLe32;

std::uint64_t encode(Dest& dest, const Image& img) {
    // Rounds the row up to a multiple of four: width 3 gives 9 bytes, and (9 + 3) & ~3 makes 12.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(img.width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(img.height);
    const std::uint64_t fileBytes = 14 + 40 + imageBytes;
    // The header stores sizes in 32 bits, so a larger file is refused before a byte is written.
    if (fileBytes > 0xFFFFFFFFu) {
        setLastError(Error::BadParameter);
        return 0;
    }
    std::array<std::uint8_t, 54> header{};
    header[0] = 'B';
    header[1] = 'M';
    putLe32(&header[2], static_cast<std::uint32_t>(fileBytes));
    putLe32(&header[10], 54);
    putLe32(&header[14], 40);
    putLe32(&header[18], static_cast<std::uint32_t>(img.width));
    putLe32(&header[22], static_cast<std::uint32_t>(img.height)); // positive: bottom-up
    putLe16(&header[26], 1);
    putLe16(&header[28], 24);
    putLe32(&header[34], static_cast<std::uint32_t>(imageBytes));
    // Resolution and palette fields stay zero: no resolution is recorded.
    const std::uint64_t before = dest.size();
    if (!dest.write(header.data(), header.size()))
        return 0;
    // Padding is zeroed once here; the loop below never touches it.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        const std::uint8_t* src = img.row(y);
        for (int x = 0; x < img.width; ++x) {
            // Swaps red and blue, as bitmap pixels are stored BGR.
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        if (!dest.write(row.data(), row.size()))
            return 0;
    }
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t BmpWriter::write(Dest& dest, const Image& image) {
    if (!codec::writableImage(image, 24)) {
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
