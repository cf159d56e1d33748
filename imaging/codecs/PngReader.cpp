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
    const ByteInput* input;
    std::uint64_t pos;
    bool truncated;
    bool ioError;
};

void readCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    const long long got = s->input->read(s->pos, out, length);
    if (got != static_cast<long long>(length)) {
        s->truncated = got >= 0;
        s->ioError = got < 0;
        png_error(png, "truncated");
    }
    s->pos += length;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Walks the chunks without decoding them, reading only their headers,
// until the image data seen could hold `filteredBytes` (deflate expands at
// most 1032-fold). False when the file ends first or a chunk claims more
// bytes than the file holds (libpng would otherwise allocate what a text
// chunk's length field claims): the file is cut short or hostile.
enum class Walk { Enough, TooLittle, Unreadable };

Walk walkChunks(const ByteInput& in, std::uint64_t filteredBytes) {
    // A file of millions of empty chunks is hostile; reading through it
    // would only cost time.
    constexpr std::uint64_t kMaxChunks = 1u << 20;
    const std::uint64_t size = in.size();
    std::uint64_t idat = 0;
    std::uint64_t pos = 8;
    for (std::uint64_t chunks = 0; size - pos >= 8 && chunks < kMaxChunks; ++chunks) {
        std::uint8_t header[8];
        if (in.read(pos, header, sizeof header) != static_cast<long long>(sizeof header))
            return Walk::Unreadable;
        const std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                     (std::uint32_t{header[2]} << 8) | header[3];
        if (std::uint64_t{length} + 12 > size - pos)
            return Walk::TooLittle;
        if (std::memcmp(header + 4, "IDAT", 4) == 0) {
            idat += length;
            if (idat * 1032 + 1024 >= filteredBytes)
                return Walk::Enough;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
        pos += 12 + std::uint64_t{length};
    }
    return idat * 1032 + 1024 >= filteredBytes ? Walk::Enough : Walk::TooLittle;
}

Error errorOf(Walk w) {
    switch (w) {
    case Walk::TooLittle:
        return Error::Truncated;
    case Walk::Unreadable:
        return Error::ReadFailed;
    case Walk::Enough:
        break;
    }
    return Error::None;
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

std::optional<Image> decode(const ByteInput& in) {
    std::uint8_t signature[8] = {};
    const long long got = in.read(0, signature, sizeof signature);
    if (got < 0)
        return fail(Error::ReadFailed);
    if (got < 8 || png_sig_cmp(signature, 0, 8) != 0)
        return fail(got < 8 ? Error::Truncated : Error::Corrupt);
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png)
        return fail(Error::OutOfMemory);
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return fail(Error::OutOfMemory);
    PngGuard::install(s.png);
    ReadState state{&in, 0, false, false};
    png_set_read_fn(s.png, &state, readCallback);
    // Chunks nobody here uses are skipped rather than kept in memory.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    auto failed = [&]() {
        return fail(state.ioError ? Error::ReadFailed : state.truncated ? Error::Truncated : Error::Corrupt);
    };

    // libpng allocates what a chunk before the image data claims (a text
    // chunk may claim 400 MB in a 154-byte file) before it reads it: those
    // chunks must fit in the file first. The image data is checked below,
    // once the header says how much there must be.
    if (const Error e = errorOf(walkChunks(in, 0)); e != Error::None)
        return fail(e);
    if (!PngGuard::readInfo(s.png, s.info))
        return failed();
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (!dimensionsAllowed(width, height))
        return fail(sizeRefusal(width, height));
    // A file whose image data could not hold the rows it claims is cut
    // short or hostile; refuse it before allocating for it.
    const std::uint64_t filtered = std::uint64_t{height} * (1 + png_get_rowbytes(s.png, s.info));
    if (const Error e = errorOf(walkChunks(in, filtered)); e != Error::None)
        return fail(e);

    // The colour profile travels with the pixels when it describes them as
    // they come out (RGB); a gray one does not once gray is expanded.
    std::vector<std::uint8_t> profile;
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profileData = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(s.png, s.info, &profileName, &profileCompression, &profileData, &profileLength) != 0 &&
        keepIccProfile({profileData, profileLength}, 3))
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

    // Interlaced passes fill the picture piecemeal: libpng needs all rows.
    const std::uint64_t rowsBytes = passes == 1 ? rowBytes : std::uint64_t{rowBytes} * height;
    auto img = codec::allocateRgb(width, height, rowsBytes);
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
    return read(MemoryInput(bytes));
}

std::optional<Image> PngReader::read(const ByteInput& input) {
    try {
        return decode(input);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

} // namespace imaging
