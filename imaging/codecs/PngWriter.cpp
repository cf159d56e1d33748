/*
 * Filters and compresses the rows of a 24-bit picture itself, then hands finished chunk data to
 * libpng. PngWriter::write checks the arguments and turns a failed allocation into an error;
 * encode emits the chunks in file order: header and profile, EXIF, text chunks, IDAT, IEND. The
 * bytes reach the Dest through writeCallback. The Dest also carries the failure state: an error it
 * already has is kept, and a chunk that fails without one is reported as out of memory. The
 * picture data is compressed whole before the first IDAT chunk goes out.
 */
#include "imaging/codecs/PngWriter.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/codecs/PngGuard.h"
#include "imaging/codecs/PngTextChunks.h"
#include "imaging/colour/IccProfile.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

namespace {

void writeCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* dest = static_cast<Dest*>(png_get_io_ptr(png));
    // png_error does not return here, so libpng cannot carry on with its chunk after a failed
    // write.
    if (!dest->write(data, length))
        png_error(png, "write failed");
}

void flushCallback(png_structp) {}

// PNG readers take chunks of any size; a megabyte keeps each one's CRC cheap
// to check while streaming.
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;
constexpr std::uint8_t kFilterUp = 2;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The image data: each row behind its filter byte, "Up" (the row minus the
// one above; the first row has zeros above), compressed as one zlib stream.
// Nothing when compression fails. Buffers are left unfilled until written:
// zeroing them first cost a third as much as compressing.
struct Compressed {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

Compressed compressedRows(const Image& img, int level) {
    // A picture 100 wide and 50 high has rows of 300 bytes, so 301 with the filter byte and 15050
    // in all.
    const std::size_t rowBytes = static_cast<std::size_t>(img.width) * 3;
    const std::size_t filteredSize = (rowBytes + 1) * static_cast<std::size_t>(img.height);
    const auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filteredSize);
    for (int y = 0; y < img.height; ++y) {
        std::uint8_t* __restrict out = filtered.get() + (rowBytes + 1) * static_cast<std::size_t>(y);
        const std::uint8_t* __restrict cur = img.row(y);
        out[0] = kFilterUp;
        if (y == 0) {
            std::memcpy(out + 1, cur, rowBytes);
            continue;
        }
        const std::uint8_t* __restrict above = img.row(y - 1);
        // The difference wraps modulo 256, as PNG filters require: 5 below 10 is stored as 251,
        // and the reader's 251 + 10 gives 5 again.
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i + 1] = static_cast<std::uint8_t>(cur[i] - above[i]);
    }
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor)
        return {};
    // The bound is libdeflate's worst case for this input size, so incompressible pixels still fit
    // the buffer.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
    Compressed out{std::make_unique_for_overwrite<std::uint8_t[]>(bound), 0};
    out.size =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, out.bytes.get(), bound);
    return out;
}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every way out of encode, including the one where the info struct could not be
    // created; libpng accepts a null info pointer.
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

std::uint64_t encode(Dest& dest, const Image& img, int level, const MetadataBlocks* metadata,
                     std::span<const std::uint8_t> exif) {
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png || !(s.info = png_create_info_struct(s.png))) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
    PngGuard::install(s.png);
    png_set_write_fn(s.png, &dest, writeCallback, flushCallback);
    // The destination may already hold data, so the result is the difference in size and not the
    // size itself.
    const std::uint64_t before = dest.size();
    // A profile that does not fit three-channel pixels is left out, and the picture is still
    // written.
    const bool withProfile = iccProfileFits(img.iccProfile, 3);
    bool ok = PngGuard::writeHeader(s.png, s.info, static_cast<png_uint_32>(img.width),
                                    static_cast<png_uint_32>(img.height), level,
                                    withProfile ? img.iccProfile.data() : nullptr,
                                    withProfile ? static_cast<png_uint_32>(img.iccProfile.size()) : 0);
    if (!ok) {
        if (!dest.failed())
            dest.fail(Error::OutOfMemory);
        return 0;
    }
    // A viewer reads the EXIF block only before the picture data.
    if (!exif.empty())
        ok = PngGuard::writeChunk(s.png, "eXIf", exif.data(), exif.size());
    if (ok && metadata && !metadata->xmp.empty()) {
        const auto chunk = PngTextChunks::xmpChunk(metadata->xmp);
        ok = PngGuard::writeChunk(s.png, "iTXt", chunk.data(), chunk.size());
    }
    if (ok && metadata && !metadata->iptc.empty()) {
        const auto chunk = PngTextChunks::iptcChunk(metadata->iptc);
        // An empty chunk means the datasets could not be compressed. The picture is then written
        // without them, since metadata is not worth failing for.
        ok = chunk.empty() || PngGuard::writeChunk(s.png, "zTXt", chunk.data(), chunk.size());
    }
    if (!ok) {
        if (!dest.failed())
            dest.fail(Error::OutOfMemory);
        return 0;
    }
    const Compressed data = compressedRows(img, level);
    // A zlib stream is never empty, so size 0 covers both a missing compressor and a failed
    // compression.
    if (data.size == 0) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
    // 2,500,000 compressed bytes go out as two chunks of 1,048,576 and one of 402,848. Readers
    // join the IDAT chunks, so the cuts may fall anywhere in the stream.
    for (std::size_t at = 0; ok && at < data.size; at += kIdatChunk)
        ok = PngGuard::writeChunk(s.png, "IDAT", data.bytes.get() + at, std::min(kIdatChunk, data.size - at));
    ok = ok && PngGuard::writeChunk(s.png, "IEND", nullptr, 0);
    if (!ok) {
        if (!dest.failed())
            dest.fail(Error::OutOfMemory); // libpng itself ran out of memory
        return 0;
    }
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t PngWriter::write(Dest& dest, const Image& image, int level, const MetadataBlocks* metadata,
                               std::span<const std::uint8_t> exif) {
    if (!codec::writableImage(image, 24) || level < 0 || level > 9) {
        dest.fail(Error::BadParameter);
        return 0;
    }
    try {
        return encode(dest, image, level, metadata, exif);
    } catch (const std::bad_alloc&) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
}

} // namespace imaging
