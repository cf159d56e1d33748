/*
 * Writes a picture as a fixed 128-byte header followed by its rows, top to bottom. Each row is
 * split into its red, green and blue planes in a reused buffer, the three are encoded one by one
 * into a second buffer, and that goes to the destination in one write.
 */
#include "imaging/codecs/PcxWriter.h"

#include "imaging/codecs/CodecSupport.h"

#include <array>
#include <new>
#include <vector>

namespace imaging {

namespace {

// Appends the run-length form of one plane line to `out`.
void encodeLine(const std::uint8_t* line, std::size_t n, std::vector<std::uint8_t>& out) {
    // Six bits hold the count, so runs stop at 63: 100 bytes of 20 become FF 20 E5 20, that is 63
    // and 37. A lone C8 becomes C1 C8.
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t v = line[i];
        std::size_t run = 1;
        while (i + run < n && line[i + run] == v && run < 63)
            ++run;
        // A single byte with both top bits set would read as a count.
        if (run > 1 || (v & 0xC0) == 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(v);
        i += run;
    }
}

std::uint64_t encode(Dest& dest, const Image& img) {
    // Lines hold an even number of bytes.
    const std::size_t bytesPerLine = (static_cast<std::size_t>(img.width) + 1) & ~std::size_t{1};
    std::array<std::uint8_t, 128> header{};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    // The upper corner stays zero and the lower one is inclusive, so a width of 640 is stored as
    // 639.
    codec::putLe16(&header[8], static_cast<std::uint32_t>(img.width - 1));
    codec::putLe16(&header[10], static_cast<std::uint32_t>(img.height - 1));
    header[65] = 3;
    codec::putLe16(&header[66], static_cast<std::uint32_t>(bytesPerLine));
    header[68] = 1; // colour
    const std::uint64_t before = dest.size();
    if (!dest.write(header.data(), header.size()))
        return 0;
    // For an odd width the last byte is never written below and stays zero as padding.
    std::vector<std::uint8_t> plane(bytesPerLine, 0);
    std::vector<std::uint8_t> out;
    // Room for the worst case, in which every byte needs a count in front of it.
    out.reserve(bytesPerLine * 3 * 2);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* src = img.row(y);
        out.clear();
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < img.width; ++x)
                plane[x] = src[3 * x + c];
            encodeLine(plane.data(), plane.size(), out);
        }
        if (!dest.write(out.data(), out.size()))
            return 0;
    }
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t PcxWriter::write(Dest& dest, const Image& image) {
    // An odd width is rounded up to an even line length: 65535 would become 65536, which no longer
    // fits the 16-bit field.
    if (!codec::writableImage(image, 24) || image.width > 65534 || image.height > 65535) {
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
