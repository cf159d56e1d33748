/*
 * Compresses 24-bit RGB rows into a JPEG stream written to a Dest. The Image overload checks the
 * buffer, wraps it in a row source and calls the other overload, which does all the encoding. That
 * one rejects bad arguments before any output, starts the compressor, writes markers and colour
 * profile, then pulls rows in batches until libjpeg has the full height. Markers must come after
 * the start and before the first row. Each failure marks the Dest and returns 0.
 */
#include "imaging/jpeg/JpegEncoder.h"

#include "imaging/Error.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/jpeg/JpegCompressor.h"
#include "imaging/jpeg/JpegDestination.h"
#include "imaging/jpeg/JpegErrorManager.h"
#include "imaging/jpeg/JpegIccProfile.h"
#include "imaging/pixels/ImageRows.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace imaging {

namespace {

// Rows handed to libjpeg at once: a row group of the tallest MCU.
constexpr int kRowsPerCall = 16;

bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION;
}

bool validImage(const Image& image) {
    if (image.bitsPerPixel != 24 || !validSize(image.width, image.height))
        return false;
    // The last row needs only its pixels, not its padding: width 5, stride 16 and height 3 require
    // 2 * 16 + 15 = 47 bytes, not 48.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    return image.stride >= rowBytes &&
           image.pixels.size() >= image.stride * static_cast<std::size_t>(image.height - 1) + rowBytes;
}

std::uint64_t failed(Dest& dest, Error error) {
    dest.fail(error);
    return 0;
}

} // namespace

std::uint64_t JpegEncoder::encode(Dest& dest, const Image& image, int quality,
                                  std::span<const JpegMarker> markers, JpegTables tables) {
    if (!validImage(image))
        return failed(dest, Error::BadParameter);
    ImageRows rows(image);
    return encode(dest, rows, quality, markers, tables);
}

std::uint64_t JpegEncoder::encode(Dest& dest, RowSource& image, int quality,
                                  std::span<const JpegMarker> markers, JpegTables tables) {
    if (!validSize(image.width(), image.height()) || image.maxRows() < 1)
        return failed(dest, Error::BadParameter);
    // Checked before the compressor starts, so a bad marker is refused without leaving half a
    // header in the Dest.
    for (const JpegMarker& m : markers)
        if (!JpegMarker::isMetadataCode(m.code) || m.payload.size() > kJpegMaxPayload)
            return failed(dest, Error::BadParameter);
    if (dest.failed())
        return failed(dest, Error::WriteFailed);
    quality = std::clamp(quality, 0, 100);
    const bool exifOrJfif = std::any_of(markers.begin(), markers.end(),
                                        [](const JpegMarker& m) { return m.isExif() || m.isJfif(); });

    JpegCompressor h;
    if (!h.created())
        return failed(dest, Error::OutOfMemory);
    const auto out = std::make_unique<JpegDestination>(dest);

    jpeg_compress_struct& cinfo = h.cinfo();
    out->attach(cinfo);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    // The Dest may already hold bytes; the result counts only those added from here on.
    const std::uint64_t before = dest.size();
    // Multiplied in 64 bits, as the product of two allowed sides can exceed 32. The limit is
    // inclusive: 2000 x 2000 is still optimised, 2001 x 2000 is not.
    const bool optimise = tables == JpegTables::Auto && static_cast<std::uint64_t>(image.width()) *
                                                                static_cast<std::uint64_t>(image.height()) <=
                                                            kOptimisedPixels;
    if (!jpegSetupCompress(cinfo, JCS_RGB, 3, quality, quality < kFullChromaQuality, optimise, !exifOrJfif) ||
        !jpegStartCompress(cinfo))
        return failed(dest, h.failure());
    // The picture's own colour profile goes after APP0 and APP1, as cameras
    // place it, unless the given markers already carry one.
    std::vector<JpegMarker> profile;
    const std::vector<std::uint8_t>& icc = image.iccProfile();
    if (!icc.empty() && iccProfileFits(icc, 3) &&
        std::none_of(markers.begin(), markers.end(),
                     [](const JpegMarker& m) { return isJpegIccMarker(m.code, m.payload); }))
        profile = jpegIccMarkers(icc);
    const auto write = [&cinfo](std::span<const JpegMarker> list) {
        for (const JpegMarker& m : list)
            if (!jpegWriteMarker(cinfo, m.code, m.payload.data(), static_cast<unsigned>(m.payload.size())))
                return false;
        return true;
    };
    // Splits at the first code above APP1, comments included, and keeps the given order. Codes E1,
    // FE, E1 split at 1, so the profile lands after the first E1. With no higher code it follows
    // all the markers.
    const auto firstAfterApp1 =
        std::find_if(markers.begin(), markers.end(), [](const JpegMarker& m) { return m.code > kJpegApp1; });
    const std::size_t split = static_cast<std::size_t>(firstAfterApp1 - markers.begin());
    if (!write(markers.first(split)) || !write(profile) || !write(markers.subspan(split)))
        return failed(dest, h.failure());

    std::array<JSAMPROW, kRowsPerCall> rows{};
    const auto perCall = static_cast<JDIMENSION>(std::min(kRowsPerCall, image.maxRows()));
    // libjpeg advances next_scanline itself. With 20 rows and a source limit of 8, the batches are
    // 8, 8 and 4.
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(perCall, cinfo.image_height - first);
        const std::uint8_t* const* given = image.rows(static_cast<int>(first), static_cast<int>(count));
        for (JDIMENSION i = 0; i < count; ++i)
            // libjpeg reads input rows only; its row type just predates const.
            rows[i] = const_cast<JSAMPROW>(given[i]);
        if (!jpegWriteScanlines(cinfo, rows.data(), count))
            return failed(dest, h.failure());
    }
    if (!jpegFinishCompress(cinfo))
        return failed(dest, h.failure());
    // Tested only after finishing, which flushes the last buffered bytes: JpegDestination
    // remembers a failed write without stopping libjpeg, so the calls above can succeed
    // regardless.
    if (out->failed() || dest.failed())
        return failed(dest, Error::WriteFailed);
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace imaging
