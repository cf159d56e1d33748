#include "imaging/metadata/CaptureMetadata.h"

#include "imaging/FormatCode.h"
#include "imaging/IS40Exif.h"
#include "imaging/io/FileProbe.h"
#include "imaging/metadata/Exiv2Support.h"
#include "imaging/metadata/XmpNamespaces.h"

#include <exception>

namespace imaging {

namespace {

constexpr std::uint16_t kModelTag = 0x0110;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;

std::string text(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

// exiv2 0.27 does not find the items of a HEIF file; the imaging library's
// own reader does, for EXIF (HEIF files hold their date there).
std::optional<CaptureMetadata> readHeif(FileProbe& probe) {
    const auto src = Source::fromDescriptor(std::move(probe.fd), probe.size);
    CaptureMetadata m;
    if (!src)
        return std::nullopt;
    if (const auto reader = IS40_EXIFCreateReader(*src)) {
        m.dateTimeOriginal = reader->getString(kDateTimeOriginalTag, kExifIfdExif).value_or("");
        m.model = reader->getString(kModelTag, kExifIfd0).value_or("");
    }
    return m;
}

} // namespace

std::optional<CaptureMetadata> CaptureMetadata::read(const std::string& path) {
    FileProbe probe = FileProbe::open(path);
    if (probe.error != platform::FileError::None)
        return std::nullopt;
    switch (probe.format) {
    case kFormatHeic:
    case kFormatAvif:
        return readHeif(probe);
    case kFormatJpeg:
    case kFormatPng:
    case kFormatTiff:
    case kFormatWebp:
        break;
    default:
        return std::nullopt;
    }
    prepareExiv2();
    try {
        // A file of the path itself: exiv2 takes some paths ("-", "http:") for other sources.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
#pragma GCC diagnostic pop
        if (image.get() == nullptr)
            return std::nullopt;
        image->readMetadata();
        // The packet was decoded unchecked: undo what it may have bound.
        XmpNamespaces::restoreStandardPrefixes();
        CaptureMetadata m;
        m.dateTimeOriginal = text(image->exifData(), "Exif.Photo.DateTimeOriginal");
        m.model = text(image->exifData(), "Exif.Image.Model");
        const Exiv2::XmpData& xmp = image->xmpData();
        if (const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.photoshop.DateCreated")); it != xmp.end())
            m.xmpDateCreated = it->toString();
        return m;
    } catch (const std::exception&) {
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace imaging
