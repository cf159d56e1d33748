#include "imaging/codecs/PngWriter.h"

#include "imaging/codecs/CodecSupport.h"
#include "imaging/codecs/PngGuard.h"
#include "imaging/colour/IccProfile.h"

#include <new>

namespace imaging {

namespace {

void writeCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* dest = static_cast<Dest*>(png_get_io_ptr(png));
    if (!dest->write(data, length))
        png_error(png, "write failed");
}

void flushCallback(png_structp) {}

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

std::uint64_t encode(Dest& dest, const Image& img, int level) {
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png || !(s.info = png_create_info_struct(s.png))) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
    PngGuard::install(s.png);
    png_set_write_fn(s.png, &dest, writeCallback, flushCallback);
    const std::uint64_t before = dest.size();
    const bool withProfile = iccProfileFits(img.iccProfile, 3);
    bool ok = PngGuard::writeHeader(s.png, s.info, static_cast<png_uint_32>(img.width),
                                    static_cast<png_uint_32>(img.height), level,
                                    withProfile ? img.iccProfile.data() : nullptr,
                                    withProfile ? static_cast<png_uint_32>(img.iccProfile.size()) : 0);
    for (int y = 0; ok && y < img.height; ++y)
        ok = PngGuard::writeRow(s.png, img.row(y));
    ok = ok && PngGuard::writeEnd(s.png, s.info);
    if (!ok) {
        if (!dest.failed())
            dest.fail(Error::OutOfMemory); // libpng itself ran out of memory
        return 0;
    }
    setLastError(Error::None);
    return dest.size() - before;
}

} // namespace

std::uint64_t PngWriter::write(Dest& dest, const Image& image, int level) {
    if (!codec::writableImage(image, 24) || level < 0 || level > 9) {
        dest.fail(Error::BadParameter);
        return 0;
    }
    try {
        return encode(dest, image, level);
    } catch (const std::bad_alloc&) {
        dest.fail(Error::OutOfMemory);
        return 0;
    }
}

} // namespace imaging
