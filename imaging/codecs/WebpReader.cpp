#include "imaging/codecs/WebpReader.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/colour/IccProfile.h"

#include <cstring>
#include <memory>
#include <new>
#include <webp/decode.h>
#include <webp/demux.h>

namespace imaging {

namespace {

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

// Statuses without a case of their own, bitstream errors among them, count as Corrupt.
// VP8_STATUS_OK would too, so callers must test for it first.
Error errorOf(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return Error::Truncated;
    case VP8_STATUS_OUT_OF_MEMORY:
        return Error::OutOfMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return Error::Unsupported;
    default:
        return Error::Corrupt;
    }
}

// Expects straight, not premultiplied, alpha, which is what MODE_RGBA delivers. The source must
// hold at least `img.height` rows of `img.width` pixels; `rgbaStride` is in bytes.
void rgbaOverWhite(const std::uint8_t* rgba, std::size_t rgbaStride, Image& img) {
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* s = rgba + rgbaStride * static_cast<std::size_t>(y);
        std::uint8_t* d = img.row(y);
        for (int x = 0; x < img.width; ++x, s += 4, d += 3) {
            d[0] = codec::overWhite(s[0], s[3]);
            d[1] = codec::overWhite(s[1], s[3]);
            d[2] = codec::overWhite(s[2], s[3]);
        }
    }
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The first frame of an animation, composed on its canvas as a viewer
// shows it before the animation moves on.
std::optional<Image> firstFrame(std::span<const std::uint8_t> bytes, int width, int height) {
    WebPAnimDecoderOptions options;
    // Initialisation fails when the library's ABI does not match the headers compiled against.
    if (!WebPAnimDecoderOptionsInit(&options))
        return fail(Error::Unsupported);
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // The decoder keeps the canvas and the previous one at 4 bytes a pixel.
    auto img = codec::allocateRgb(width, height,
                                  2 * std::uint64_t{4} * static_cast<std::uint64_t>(width) *
                                      static_cast<std::uint64_t>(height));
    if (!img)
        return std::nullopt;
    const WebPData data{bytes.data(), bytes.size()};
    // The decoder refers to the caller's bytes without copying them, so they must outlive it.
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        return fail(Error::Corrupt);
    WebPAnimInfo info;
    // The canvas is read below with a stride and row count taken from `width` and `height`, so a
    // different canvas size would mean reading the wrong memory.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) || static_cast<int>(info.canvas_width) != width ||
        static_cast<int>(info.canvas_height) != height)
        return fail(Error::Corrupt);
    // GetNext points this at memory the decoder owns, so the pixels are converted before the
    // decoder is destroyed on return.
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas)
        return fail(Error::Corrupt);
    rgbaOverWhite(canvas, static_cast<std::size_t>(width) * 4, *img);
    return img;
}

// Where the picture's own data sits: the first "VP8 " or "VP8L" chunk.
struct Bitstream {
    std::span<const std::uint8_t> data;
    bool lossless = false;
};

std::optional<Bitstream> findBitstream(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12)
        return std::nullopt;
    std::size_t pos = 12;
    // The pad byte after an odd chunk may lie past the end of a cut file.
    for (int n = 0; n < 4096 && pos <= bytes.size() && bytes.size() - pos >= 8; ++n) {
        const std::uint8_t* header = bytes.data() + pos;
        const std::uint64_t size = codec::le32(header + 4);
        const std::size_t available = bytes.size() - pos - 8;
        if (std::memcmp(header, "VP8 ", 4) == 0 || std::memcmp(header, "VP8L", 4) == 0)
            return Bitstream{bytes.subspan(pos + 8, static_cast<std::size_t>(std::min<std::uint64_t>(size, available))),
                             header[3] == 'L'};
        if (size > available)
            return std::nullopt;
        pos += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    return std::nullopt;
}

// Whether a lossy picture's data can describe the picture its header
// promises: the first partition holds the coding modes of every 16 x 16
// macroblock, and the cheapest of those takes more than a bit (key frames
// code them with fixed probabilities). A few hundred bytes cannot hold a
// picture of 16384 x 16384.
bool lossyDataFits(std::span<const std::uint8_t> data, int width, int height) {
    if (data.size() < 10)
        return false;
    const std::uint32_t tag = data[0] | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16;
    const std::uint64_t firstPartition = (tag >> 5) & 0x7FFFF;
    const std::uint64_t macroblocks =
        static_cast<std::uint64_t>((width + 15) / 16) * static_cast<std::uint64_t>((height + 15) / 16);
    return 10 + firstPartition <= data.size() && firstPartition * 8 >= macroblocks;
}

// Decodes the header and the first row of a still picture into a 1 x 1
// crop: a stream whose header, transforms or codes are broken fails here,
// before the picture is allocated. (libwebp holds a lossless picture whole
// at 4 bytes a pixel while it decodes; that memory is reserved but hardly
// touched by this first row.)
VP8StatusCode probe(std::span<const std::uint8_t> bytes) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return VP8_STATUS_UNSUPPORTED_FEATURE;
    config.options.use_cropping = 1;
    config.options.crop_width = 1;
    config.options.crop_height = 1;
    config.options.use_threads = 0;
    std::uint8_t pixel[4] = {};
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixel;
    config.output.u.RGBA.stride = 4;
    config.output.u.RGBA.size = sizeof pixel;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    return status;
}

std::optional<Image> decode(std::span<const std::uint8_t> bytes) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return fail(Error::Unsupported);
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
    if (status != VP8_STATUS_OK)
        return fail(errorOf(status));
    const int width = config.input.width;
    const int height = config.input.height;
    if (!dimensionsAllowed(width, height))
        return fail(sizeRefusal(width, height));
    if (config.input.has_animation)
        return firstFrame(bytes, width, height);

    // What the header promises against what the data can hold, before
    // anything the size of the picture is allocated.
    const auto stream = findBitstream(bytes);
    if (!stream)
        return fail(Error::Truncated);
    if (!stream->lossless && !lossyDataFits(stream->data, width, height))
        return fail(Error::Truncated);
    const bool alpha = config.input.has_alpha != 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The RGBA buffer alpha is decoded into, and the whole-picture ARGB
    // buffer of the lossless decoder.
    const std::uint64_t decoderBytes = (alpha ? 4 * pixels : 0) + (stream->lossless ? 4 * pixels : 0);
    if (!MemoryBudget::admit(width, height, 24, decoderBytes))
        return std::nullopt;
    if (const VP8StatusCode probed = probe(bytes); probed != VP8_STATUS_OK)
        return fail(errorOf(probed));
    const std::uint64_t rgbaBytes = alpha ? 4 * pixels : 0;
    // Admitted above, so not counted a second time (read() turns a failed
    // allocation into OutOfMemory).
    auto img = std::optional<Image>(Image::rgb(width, height));
    std::vector<std::uint8_t> rgba;
    config.output.is_external_memory = 1;
    if (alpha) {
        rgba.resize(static_cast<std::size_t>(rgbaBytes));
        config.output.colorspace = MODE_RGBA;
        config.output.u.RGBA.rgba = rgba.data();
        config.output.u.RGBA.stride = width * 4;
        config.output.u.RGBA.size = rgba.size();
    } else {
        config.output.colorspace = MODE_RGB;
        config.output.u.RGBA.rgba = img->pixels.data();
        config.output.u.RGBA.stride = static_cast<int>(img->stride);
        config.output.u.RGBA.size = img->pixels.size();
    }
    const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK)
        return fail(errorOf(decoded));
    if (alpha)
        rgbaOverWhite(rgba.data(), static_cast<std::size_t>(width) * 4, *img);
    return img;
}

std::uint32_t le32At(const std::uint8_t* p) {
    return codec::le32(p);
}

} // namespace

std::optional<Image> WebpReader::read(std::span<const std::uint8_t> bytes) {
    try {
        auto img = decode(bytes);
        if (!img)
            return std::nullopt;
        auto profile = chunk(MemoryInput(bytes), "ICCP");
        if (keepIccProfile(profile, 3))
            img->iccProfile = std::move(profile);
        setLastError(Error::None);
        return img;
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

// Returns the payload of the first chunk whose four characters match; the fifth array element is
// the literal's terminator and is not compared. An empty result can mean absent, malformed, too
// large or truly empty.
std::vector<std::uint8_t> WebpReader::chunk(const ByteInput& input, const char (&fourcc)[5]) {
    // Metadata beyond this is hostile; no profile or EXIF block comes near it.
    constexpr std::uint32_t kMaxChunk = 16u << 20;
    constexpr int kMaxChunks = 4096;
    std::uint8_t header[12];
    if (input.read(0, header, sizeof header) != static_cast<long long>(sizeof header) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WEBP", 4) != 0)
        return {};
    // The RIFF size bounds the chunks, unless the file was cut short.
    const std::uint64_t end = std::min<std::uint64_t>(input.size(), std::uint64_t{le32At(header + 4)} + 8);
    std::uint64_t pos = 12;
    // If `pos` has passed `end`, the unsigned difference wraps to a huge number, and only the
    // second comparison stops the loop. This happens with a RIFF size of 0, where `end` is 8 and
    // `pos` 12.
    for (int n = 0; n < kMaxChunks && end - pos >= 8 && pos < end; ++n) {
        std::uint8_t chunkHeader[8];
        if (input.read(pos, chunkHeader, sizeof chunkHeader) != static_cast<long long>(sizeof chunkHeader))
            return {};
        const std::uint32_t size = le32At(chunkHeader + 4);
        // The loop condition guarantees 8 bytes remain, so this subtraction cannot wrap. A chunk
        // running past the end stops the search.
        if (std::uint64_t{size} > end - pos - 8)
            return {};
        if (std::memcmp(chunkHeader, fourcc, 4) == 0) {
            if (size > kMaxChunk)
                return {};
            std::vector<std::uint8_t> payload(size);
            if (size > 0 && input.read(pos + 8, payload.data(), size) != static_cast<long long>(size))
                return {};
            return payload;
        }
        // Chunks are padded to even length: a 5-byte payload advances by 8 + 5 + 1 = 14. The
        // 64-bit sum keeps a large size from overflowing.
        pos += 8 + std::uint64_t{size} + (size & 1);
    }
    return {};
}

// Running out of memory gives an empty block here and leaves the last error as it was.
std::vector<std::uint8_t> WebpReader::exif(const ByteInput& input) {
    std::vector<std::uint8_t> block;
    try {
        block = chunk(input, "EXIF");
    } catch (const std::bad_alloc&) {
        return {};
    }
    static constexpr std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
    // Some files repeat the JPEG-style prefix before the EXIF data. Dropping its 6 bytes gives
    // callers the same starting point either way, and a block holding just the prefix becomes
    // empty.
    if (block.size() >= sizeof kPrefix && std::memcmp(block.data(), kPrefix, sizeof kPrefix) == 0)
        block.erase(block.begin(), block.begin() + sizeof kPrefix);
    return block;
}

} // namespace imaging
