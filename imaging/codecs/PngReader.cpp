#include "imaging/codecs/PngReader.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/codecs/PngGuard.h"
#include "imaging/colour/IccProfile.h"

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

// Plain data only: libpng may jump out of the callback below.
struct ReadState {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool truncated;
};

void readCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    if (s->size - s->pos < length) {
        s->truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Walks the chunks without decoding them: the sum of the IDAT lengths, or
// nothing when a chunk claims more bytes than the file holds (libpng would
// otherwise allocate what a text chunk's length field claims).
std::optional<std::uint64_t> compressedBytes(std::span<const std::uint8_t> b) {
    std::uint64_t total = 0;
    std::size_t pos = 8;
    while (b.size() - pos >= 8) {
        const std::uint32_t length = (std::uint32_t{b[pos]} << 24) | (std::uint32_t{b[pos + 1]} << 16) |
                                     (std::uint32_t{b[pos + 2]} << 8) | b[pos + 3];
        if (std::uint64_t{length} + 12 > b.size() - pos)
            return std::nullopt;
        if (std::memcmp(b.data() + pos + 4, "IDAT", 4) == 0)
            total += length;
        if (std::memcmp(b.data() + pos + 4, "IEND", 4) == 0)
            break;
        pos += 12 + static_cast<std::size_t>(length);
    }
    return total;
}

void convertRow(const std::uint8_t* s, std::uint8_t* d, int width, int channels, int depth) {
    if (depth == 8) {
        if (channels == 3) {
            std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
            return;
        }
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = codec::overWhite(s[0], s[3]);
            d[1] = codec::overWhite(s[1], s[3]);
            d[2] = codec::overWhite(s[2], s[3]);
        }
        return;
    }
    auto at = [](const std::uint8_t* p) { return static_cast<unsigned>((p[0] << 8) | p[1]); };
    for (int x = 0; x < width; ++x, s += 2 * channels, d += 3) {
        if (channels == 3) {
            d[0] = codec::to8(at(s));
            d[1] = codec::to8(at(s + 2));
            d[2] = codec::to8(at(s + 4));
        } else {
            const unsigned a = at(s + 6);
            d[0] = codec::overWhite16(at(s), a);
            d[1] = codec::overWhite16(at(s + 2), a);
            d[2] = codec::overWhite16(at(s + 4), a);
        }
    }
}

std::optional<Image> decode(std::span<const std::uint8_t> b) {
    if (b.size() < 8 || png_sig_cmp(b.data(), 0, 8) != 0)
        return fail(b.size() < 8 ? Error::Truncated : Error::Corrupt);
    const auto idatBytes = compressedBytes(b);
    if (!idatBytes)
        return fail(Error::Truncated);
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png)
        return fail(Error::OutOfMemory);
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return fail(Error::OutOfMemory);
    PngGuard::install(s.png);
    ReadState state{b.data(), b.size(), 0, false};
    png_set_read_fn(s.png, &state, readCallback);
    // Chunks nobody here uses are skipped rather than kept in memory.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    auto failed = [&]() { return fail(state.truncated ? Error::Truncated : Error::Corrupt); };

    if (!PngGuard::readInfo(s.png, s.info))
        return failed();
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (!dimensionsAllowed(width, height))
        return fail(Error::TooLarge);
    // Deflate expands at most 1032-fold: a file whose image data could not
    // hold the rows it claims is cut short or hostile; refuse it before
    // allocating for it.
    const std::uint64_t filtered = std::uint64_t{height} * (1 + png_get_rowbytes(s.png, s.info));
    if (filtered > *idatBytes * 1032 + 1024)
        return fail(Error::Truncated);

    // The colour profile travels with the pixels when it describes them as
    // they come out (RGB); a gray one does not once gray is expanded.
    std::vector<std::uint8_t> profile;
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profileData = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(s.png, s.info, &profileName, &profileCompression, &profileData, &profileLength) != 0 &&
        iccProfileFits({profileData, profileLength}, 3))
        profile.assign(profileData, profileData + profileLength);

    int passes = 1;
    if (!PngGuard::expandToRgb(s.png, s.info, passes))
        return failed();
    const int channels = png_get_channels(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    const std::size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if ((channels != 3 && channels != 4) || (depth != 8 && depth != 16) ||
        rowBytes < static_cast<std::size_t>(width) * channels * (depth / 8))
        return fail(Error::Unsupported);

    auto img = codec::allocateRgb(width, height);
    if (!img)
        return std::nullopt;
    if (passes == 1) {
        std::vector<std::uint8_t> row(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            if (!PngGuard::readRow(s.png, row.data()))
                return failed();
            convertRow(row.data(), img->row(static_cast<int>(y)), img->width, channels, depth);
        }
    } else {
        // Interlaced passes fill the picture piecemeal: libpng needs it whole.
        std::vector<std::uint8_t> all(rowBytes * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = all.data() + rowBytes * y;
        if (!PngGuard::readImage(s.png, rows.data()))
            return failed();
        for (png_uint_32 y = 0; y < height; ++y)
            convertRow(rows[y], img->row(static_cast<int>(y)), img->width, channels, depth);
    }
    img->iccProfile = std::move(profile);
    setLastError(Error::None);
    return img;
}

} // namespace

std::optional<Image> PngReader::read(std::span<const std::uint8_t> bytes) {
    try {
        return decode(bytes);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
