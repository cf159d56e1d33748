#pragma once
// WebP, HEIC and AVIF files made in code with the encoders of libwebp and
// libheif themselves, so the tests need no command-line tools for them:
// plain and with alpha, with a turn in the container, a colour profile or
// colour primaries, an EXIF block, and a two-frame WebP animation.

#include "imaging/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <webp/encode.h>
#include <webp/mux.h>

namespace modern_fixtures {

using Bytes = std::vector<std::uint8_t>;

/// A picture of flat blocks: lossy coding keeps flat colours close, so the
/// block at each corner tells turns and mirrors apart.
inline imaging::Image makeQuadrants(int w, int h) {
    static constexpr std::uint8_t kColours[4][3] = {
        {220, 40, 40}, {40, 200, 60}, {50, 60, 210}, {230, 220, 60}};
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            std::memcpy(img.row(y) + 3 * x, kColours[q], 3);
        }
    return img;
}

/// A smooth photo-like picture: lossy coders keep it within a few levels.
inline imaging::Image makeGradient(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(40 + x * 170 / std::max(w - 1, 1));
            p[1] = static_cast<std::uint8_t>(30 + y * 180 / std::max(h - 1, 1));
            p[2] = static_cast<std::uint8_t>(160 - (x + y) * 100 / std::max(w + h - 2, 1));
        }
    return img;
}

/// The colour of the pixel at the middle of a quadrant (0 top left, 1 top
/// right, 2 bottom left, 3 bottom right).
inline const std::uint8_t* quadrantCentre(const imaging::Image& img, int q) {
    const int x = (q % 2 == 0 ? img.width / 4 : 3 * img.width / 4);
    const int y = (q < 2 ? img.height / 4 : 3 * img.height / 4);
    return img.row(y) + 3 * x;
}

struct HeifOptions {
    heif_compression_format codec = heif_compression_HEVC;
    int quality = 90;
    heif_orientation orientation = heif_orientation_normal;
    Bytes iccProfile;
    /// nclx colour primaries (H.273 code), 0 for libheif's default.
    int primaries = 0;
    Bytes exifTiff;                  ///< a TIFF structure, as EXIF stores it
    std::string xmp;                 ///< an XMP packet, or empty
    std::vector<std::uint8_t> alpha; ///< one value a pixel, or empty
};

namespace detail {
struct Ctx {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct Enc {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct Img {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct Handle {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct Opts {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};
inline heif_error collect(heif_context*, const void* data, std::size_t size, void* user) {
    auto* out = static_cast<Bytes*>(user);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}
} // namespace detail

/// A HEIF file (HEIC for HEVC, AVIF for AV1) of `picture`; empty when
/// libheif has no encoder for the codec.
inline Bytes encodeHeif(const imaging::Image& picture, const HeifOptions& o = {}) {
    using namespace detail;
    const std::unique_ptr<heif_context, Ctx> ctx(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), o.codec, &rawEncoder).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_encoder, Enc> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), o.quality);
    const bool alpha = !o.alpha.empty();
    heif_image* rawImage = nullptr;
    heif_image_create(picture.width, picture.height, heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage);
    const std::unique_ptr<heif_image, Img> image(rawImage);
    heif_image_add_plane(image.get(), heif_channel_interleaved, picture.width, picture.height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* d = plane + y * stride + x * (alpha ? 4 : 3);
            std::memcpy(d, picture.row(y) + 3 * x, 3);
            if (alpha)
                d[3] = o.alpha[static_cast<std::size_t>(y * picture.width + x)];
        }
    if (!o.iccProfile.empty())
        heif_image_set_raw_color_profile(image.get(), "prof", o.iccProfile.data(), o.iccProfile.size());
    heif_color_profile_nclx* nclx = nullptr;
    if (o.primaries != 0) {
        nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(o.primaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx,
                                                             heif_transfer_characteristic_IEC_61966_2_1);
        heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_ITU_R_BT_601_6);
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(image.get(), nclx);
    }
    const std::unique_ptr<heif_encoding_options, Opts> options(heif_encoding_options_alloc());
    options->image_orientation = o.orientation;
    heif_image_handle* rawHandle = nullptr;
    const heif_error e =
        heif_context_encode_image(ctx.get(), image.get(), encoder.get(), options.get(), &rawHandle);
    const std::unique_ptr<heif_image_handle, Handle> handle(rawHandle);
    if (nclx)
        heif_nclx_color_profile_free(nclx);
    if (e.code != heif_error_Ok)
        return {};
    if (!o.exifTiff.empty())
        heif_context_add_exif_metadata(ctx.get(), handle.get(), o.exifTiff.data(),
                                       static_cast<int>(o.exifTiff.size()));
    if (!o.xmp.empty())
        heif_context_add_XMP_metadata(ctx.get(), handle.get(), o.xmp.data(), static_cast<int>(o.xmp.size()));
    Bytes out;
    heif_writer writer{1, collect};
    heif_context_write(ctx.get(), &writer, &out);
    return out;
}

/// A WebP of `picture`: lossy at `quality`, lossless at 100. With `alpha`
/// (one value a pixel) it is encoded from RGBA.
inline Bytes encodeWebp(const imaging::Image& picture, int quality,
                        const std::vector<std::uint8_t>& alpha = {}) {
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    if (alpha.empty()) {
        size = quality >= 100
                   ? WebPEncodeLosslessRGB(picture.pixels.data(), picture.width, picture.height,
                                           static_cast<int>(picture.stride), &out)
                   : WebPEncodeRGB(picture.pixels.data(), picture.width, picture.height,
                                   static_cast<int>(picture.stride), static_cast<float>(quality), &out);
    } else {
        Bytes rgba(static_cast<std::size_t>(picture.width) * picture.height * 4);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * picture.width + x);
                std::memcpy(&rgba[i * 4], picture.row(y) + 3 * x, 3);
                rgba[i * 4 + 3] = alpha[i];
            }
        size = quality >= 100 ? WebPEncodeLosslessRGBA(rgba.data(), picture.width, picture.height,
                                                       picture.width * 4, &out)
                              : WebPEncodeRGBA(rgba.data(), picture.width, picture.height, picture.width * 4,
                                               static_cast<float>(quality), &out);
    }
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

/// `webp` with chunks ("EXIF", "ICCP") added through libwebp's muxer.
inline Bytes withChunk(const Bytes& webp, const char* fourcc, const Bytes& payload) {
    const WebPData image{webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData chunk{payload.data(), payload.size()};
    WebPMuxSetChunk(mux, fourcc, &chunk, 1);
    WebPData assembled;
    WebPDataInit(&assembled);
    WebPMuxAssemble(mux, &assembled);
    Bytes out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

/// A lossless two-frame animation: `first`, then `second`, 100 ms each.
inline Bytes encodeAnimation(const imaging::Image& first, const imaging::Image& second) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(first.width, first.height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const imaging::Image* frame : {&first, &second}) {
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.use_argb = 1;
        pic.width = frame->width;
        pic.height = frame->height;
        WebPPictureImportRGB(&pic, frame->pixels.data(), static_cast<int>(frame->stride));
        WebPAnimEncoderAdd(encoder, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        timestamp += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

/// A little-endian TIFF structure with IFD0 holding Make "Lumetra" and the
/// orientation, and an EXIF sub-IFD holding ExposureTime 1/125.
inline Bytes makeExifTiff(std::uint16_t orientation) {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&put16](std::uint32_t v) {
        put16(static_cast<std::uint16_t>(v));
        put16(static_cast<std::uint16_t>(v >> 16));
    };
    // IFD0 at 8: three entries, then the next-IFD offset.
    const std::uint32_t ifd0End = 8 + 2 + 3 * 12 + 4;
    const std::uint32_t makeAt = ifd0End;       // "Lumetra\0"
    const std::uint32_t exifIfdAt = makeAt + 8; // one entry
    const std::uint32_t rationalAt = exifIfdAt + 2 + 12 + 4;
    put16(3);
    put16(0x010F), put16(2), put32(8), put32(makeAt);
    put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
    put16(0x8769), put16(4), put32(1), put32(exifIfdAt);
    put32(0);
    for (char c : std::string("Lumetra", 8))
        b.push_back(static_cast<std::uint8_t>(c));
    put16(1);
    put16(0x829A), put16(5), put32(1), put32(rationalAt);
    put32(0);
    put32(1), put32(125);
    return b;
}

} // namespace modern_fixtures
