/*
 * Compresses a picture into memory with libwebp, then hands the result to the destination in one
 * write. A picture with a fitting colour profile, EXIF or XMP takes a second step, in which
 * libwebp's mux wraps the compressed stream in a container with those chunks. The destination gets
 * no bytes until the file is complete, so a failed encode leaves no partial output. Small guards
 * own the libwebp objects, which lets the error paths simply return.
 */
#include "imaging/codecs/WebpWriter.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/colour/IccProfile.h"

#include <algorithm>
#include <new>
#include <webp/encode.h>
#include <webp/mux.h>

namespace imaging {

namespace {

// WebP's own limit on either side.
constexpr int kMaxWebpSide = WEBP_MAX_DIMENSION;

std::uint64_t fail(Dest& dest, Error e) {
    dest.fail(e);
    return 0;
}

struct PictureGuard {
    WebPPicture picture;
    ~PictureGuard() { WebPPictureFree(&picture); }
};
struct MemoryWriterGuard {
    WebPMemoryWriter writer;
    ~MemoryWriterGuard() { WebPMemoryWriterClear(&writer); }
};
struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
struct DataGuard {
    WebPData data;
    ~DataGuard() { WebPDataClear(&data); }
};

std::uint64_t encode(Dest& dest, const Image& img, int quality, std::span<const std::uint8_t> exif,
                     std::string_view xmp) {
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return fail(dest, Error::OutOfMemory);
    if (quality >= 100) {
        // Lossless: quality then sets the effort, where 75 is cwebp's default.
        config.lossless = 1;
        config.quality = 75;
    } else {
        config.quality = static_cast<float>(std::max(quality, 0));
    }
    if (!WebPValidateConfig(&config))
        return fail(dest, Error::BadParameter);

    PictureGuard pic;
    if (!WebPPictureInit(&pic.picture))
        return fail(dest, Error::OutOfMemory);
    // Must be set before the import, which converts the pixels to the chosen form: ARGB for the
    // lossless coder, YUV for the lossy one.
    pic.picture.use_argb = config.lossless;
    pic.picture.width = img.width;
    pic.picture.height = img.height;
    if (!WebPPictureImportRGB(&pic.picture, img.pixels.data(), static_cast<int>(img.stride)))
        return fail(dest, Error::OutOfMemory);
    MemoryWriterGuard out;
    WebPMemoryWriterInit(&out.writer);
    // WebPMemoryWrite finds its growing buffer through custom_ptr, so the two are set together.
    pic.picture.writer = WebPMemoryWrite;
    pic.picture.custom_ptr = &out.writer;
    if (!WebPEncode(&config, &pic.picture))
        return fail(dest, pic.picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? Error::OutOfMemory
                                                                                : Error::BadParameter);

    // The destination may already hold data, so the result is a difference: 100 bytes before and
    // 350 after returns 250.
    const std::uint64_t before = dest.size();
    const bool withProfile = iccProfileFits(img.iccProfile, 3);
    if (!withProfile && exif.empty() && xmp.empty()) {
        if (!dest.write(out.writer.mem, out.writer.size))
            return 0;
        setLastError(Error::None);
        return dest.size() - before;
    }
    // The 0 passed to the mux calls means the data is borrowed, not copied: the encoder's buffer,
    // the profile, `exif` and `xmp` must stay alive until WebPMuxAssemble has run.
    const WebPData encoded{out.writer.mem, out.writer.size};
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&encoded, 0));
    if (!mux)
        return fail(dest, Error::OutOfMemory);
    const WebPData profile{img.iccProfile.data(), img.iccProfile.size()};
    if (withProfile && WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK)
        return fail(dest, Error::OutOfMemory);
    const WebPData metadata{exif.data(), exif.size()};
    if (!exif.empty() && WebPMuxSetChunk(mux.get(), "EXIF", &metadata, 0) != WEBP_MUX_OK)
        return fail(dest, Error::OutOfMemory);
    const WebPData packet{reinterpret_cast<const std::uint8_t*>(xmp.data()), xmp.size()};
    if (!xmp.empty() && WebPMuxSetChunk(mux.get(), "XMP ", &packet, 0) != WEBP_MUX_OK)
        return fail(dest, Error::OutOfMemory);
    DataGuard assembled{};
    WebPDataInit(&assembled.data);
    if (WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK)
        return fail(dest, Error::OutOfMemory);
    if (!dest.write(assembled.data.bytes, assembled.data.size))
        return 0;
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t WebpWriter::write(Dest& dest, const Image& image, int quality,
                                std::span<const std::uint8_t> exif, std::string_view xmp) {
    if (!codec::writableImage(image, 24) || image.width > kMaxWebpSide || image.height > kMaxWebpSide)
        return fail(dest, Error::BadParameter);
    try {
        // Cutting to 100 here and raising negatives to 0 in encode() together make the clamp: 150
        // becomes 100 and so lossless, -5 becomes lossy at 0.
        return encode(dest, image, std::min(quality, 100), exif, xmp);
    } catch (const std::bad_alloc&) {
        return fail(dest, Error::OutOfMemory);
    }
}

} // namespace imaging
