/*
 * Copies an RGB picture into a libheif image, encodes it as AV1 and streams the resulting file
 * into a Dest. write() checks the picture and clamps the quality, then encode() takes the libheif
 * steps in order: encoder, image with profile, encoded handle, metadata, output. Metadata needs
 * the handle that encoding returns, so it comes after the picture, and nothing reaches the Dest
 * before the final write. Each failure marks the Dest as failed and yields 0.
 */
#include "imaging/codecs/AvifWriter.h"

#include "imaging/ParallelFor.h"
#include "imaging/codecs/CodecSupport.h"
#include "imaging/colour/IccProfile.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <new>

namespace imaging {

namespace {

std::uint64_t fail(Dest& dest, Error e) {
    dest.fail(e);
    return 0;
}

// The deleters tie libheif's objects to unique_ptr, so every early return in encode() frees what
// exists so far. The context is declared first there and is therefore freed last.
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

// Called by libheif with each block of the finished file; `user` is the Dest handed to
// heif_context_write. A failed write is turned into a libheif error so that the library stops.
heif_error writeOut(heif_context*, const void* data, std::size_t size, void* user) {
    auto* dest = static_cast<Dest*>(user);
    if (dest->write(data, size))
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
    return heif_error{heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
}

// Tells only lack of memory apart; every other libheif error is reported as BadParameter.
Error errorOf(const heif_error& e) {
    return e.code == heif_error_Memory_allocation_error ? Error::OutOfMemory : Error::BadParameter;
}

std::uint64_t encode(Dest& dest, const Image& img, int quality, std::span<const std::uint8_t> exif,
                     std::string_view xmp) {
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return fail(dest, Error::OutOfMemory);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder).code !=
            heif_error_Ok ||
        !rawEncoder)
        return fail(dest, Error::Unsupported);
    const std::unique_ptr<heif_encoder, EncoderDeleter> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    // Parameters the AV1 encoders know; one that another encoder lacks is
    // simply not set.
    // As many threads as the process's pixel loops get: one inside a batch
    // that works on a picture per core.
    heif_encoder_set_parameter_integer(encoder.get(), "threads", defaultThreadCount());
    // Near-lossless output keeps full colour resolution, as a user asking
    // for the best quality expects.
    if (quality >= 90)
        heif_encoder_set_parameter_string(encoder.get(), "chroma", "444");

    heif_image* rawImage = nullptr;
    if (heif_image_create(img.width, img.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage)
                .code != heif_error_Ok ||
        !rawImage)
        return fail(dest, Error::OutOfMemory);
    const std::unique_ptr<heif_image, ImageDeleter> picture(rawImage);
    if (heif_image_add_plane(picture.get(), heif_channel_interleaved, img.width, img.height, 8).code !=
        heif_error_Ok)
        return fail(dest, Error::OutOfMemory);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return fail(dest, Error::OutOfMemory);
    // Copied row by row because libheif chooses its own stride, which may be wider than the 3
    // bytes per pixel that hold picture data.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), img.row(y),
                    static_cast<std::size_t>(img.width) * 3);
    // A profile that does not fit three-channel data is left out and the picture is still written.
    if (iccProfileFits(img.iccProfile, 3))
        heif_image_set_raw_color_profile(picture.get(), "prof", img.iccProfile.data(), img.iccProfile.size());

    heif_image_handle* rawHandle = nullptr;
    heif_error e = heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, &rawHandle);
    // Owned before the result is checked, so a handle is released on the failure path too.
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // Success without a handle has no libheif error to translate and counts as out of memory.
    if (e.code != heif_error_Ok || !handle)
        return fail(dest, e.code == heif_error_Ok ? Error::OutOfMemory : errorOf(e));
    if (!exif.empty()) {
        e = heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), static_cast<int>(exif.size()));
        if (e.code != heif_error_Ok)
            return fail(dest, errorOf(e));
    }
    if (!xmp.empty()) {
        e = heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.data(),
                                          static_cast<int>(xmp.size()));
        if (e.code != heif_error_Ok)
            return fail(dest, errorOf(e));
    }
    // The Dest may already hold data, so the result is the growth in size, not the total.
    const std::uint64_t before = dest.size();
    heif_writer writer{1, writeOut};
    e = heif_context_write(context.get(), &writer, &dest);
    if (e.code != heif_error_Ok) {
        // When writeOut failed, the Dest already carries the more exact cause; the general libheif
        // error must not replace it.
        if (!dest.failed())
            dest.fail(errorOf(e));
        return 0;
    }
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

bool AvifWriter::available() {
    return heif_have_encoder_for_format(heif_compression_AV1) != 0;
}

std::uint64_t AvifWriter::write(Dest& dest, const Image& image, int quality,
                                std::span<const std::uint8_t> exif, std::string_view xmp) {
    if (!codec::writableImage(image, 24))
        return fail(dest, Error::BadParameter);
    // Allocation failures become an ordinary error result here instead of leaving as an exception.
    try {
        return encode(dest, image, std::clamp(quality, 0, 100), exif, xmp);
    } catch (const std::bad_alloc&) {
        return fail(dest, Error::OutOfMemory);
    }
}

} // namespace imaging
