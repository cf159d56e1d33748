#include "engine/CFileManager.h"

#include "engine/CExif.h"
#include "engine/JpegSizeSearch.h"
#include "engine/OutputClaims.h"
#include "engine/PictureNotes.h"
#include "engine/PictureOrder.h"
#include "engine/PictureTurn.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/Limits.h"
#include "imaging/colour/ColourTransform.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/io/FileProbe.h"
#include "platform/ui/UserInterface.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

namespace {

using imaging::Image;

// The text a failed write leaves in the record: a reason for the codes a
// user can act on, the code itself, then the system's reason when a system
// call failed ("Read-only file system", "No space left on device").
std::string writeErrorText(imaging::Error error, int systemError = 0) {
    const int code = static_cast<int>(error);
    std::string text;
    switch (error) {
    case imaging::Error::WriteFailed:
        text = "Cannot write to file.";
        break;
    case imaging::Error::OutOfMemory:
        text = "Out of memory.";
        break;
    case imaging::Error::BadParameter:
        text = "Bad user parameter.";
        break;
    default:
        break;
    }
    text += " : -err.code- " + std::to_string(code);
    if (systemError != 0)
        text += std::string(" (") + std::strerror(systemError) + ")";
    return text;
}

// Picture formats people have but the product does not read: they get the
// "unrecognized format" message rather than the "corrupted" one.
bool otherPictureFormat(std::span<const std::uint8_t> b) {
    const auto starts = [&b](std::string_view magic, std::size_t at = 0) {
        return b.size() >= at + magic.size() &&
               std::equal(magic.begin(), magic.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char c, std::uint8_t v) { return static_cast<std::uint8_t>(c) == v; });
    };
    using namespace std::string_view_literals;
    return starts("GIF87a"sv) || starts("GIF89a"sv) || (starts("RIFF"sv) && starts("WEBP"sv, 8)) ||
           starts("8BPS"sv) ||
           starts("\x00\x00\x00\x0C"
                  "jP  "sv) ||
           starts("ftypheic"sv, 4) || starts("ftypheix"sv, 4) || starts("ftypmif1"sv, 4) ||
           starts("ftypavif"sv, 4);
}

// A running batch never lets one picture replace another of its pictures or
// results; the reason goes to the record like any write failure.
bool refusedByBatch(const std::string& path, PictureRecord& record) {
    OutputClaims* claims = OutputClaims::active();
    if (!claims)
        return false;
    const auto reason = claims->refuse(path);
    if (!reason)
        return false;
    record.errorText = *reason;
    return true;
}

bool finishWrite(bool ok, const std::string& path, PictureRecord& record) {
    if (!ok) {
        record.errorText = writeErrorText(imaging::IS40_GetLastError(), imaging::lastSystemError());
        return false;
    }
    if (OutputClaims* claims = OutputClaims::active()) {
        // The size as a viewer shows the file: a JPEG result may keep a
        // turning orientation tag.
        const bool turned = PictureTurn::forOrientation(record.orientation).swapsSides();
        const int w = static_cast<int>(record.width());
        const int h = static_cast<int>(record.height());
        claims->wrote(path, turned ? h : w, turned ? w : h);
    }
    return true;
}

// The orientations 2 to 8 turn or mirror; anything else shows as stored.
int knownOrientation(int value) {
    return value >= 1 && value <= 8 ? value : 1;
}

// How the picture in `src` is to be shown: the EXIF tag of a JPEG or WebP,
// the TIFF's own Orientation tag (the same numbers); other formats carry
// none, and HEIF pictures come out of their reader turned already.
int orientationOf(const imaging::Source& src, const std::string& path, int format) {
    if (format == imaging::kFormatJpeg || format == imaging::kFormatWebp)
        return knownOrientation(CExif::ReadExifNumber(path, CExif::kOrientationTag));
    if (format == imaging::kFormatTiff) {
        const auto dims = imaging::IS40_GetTIFFDims(src);
        return dims ? knownOrientation(dims->info.orientation) : 1;
    }
    return 1;
}

void fillRecord(PictureRecord& record, Image image, int format, const std::string& path, int orientation) {
    if (const std::size_t dropped = imaging::droppedIccProfileBytes())
        PictureNotes::add(settings::formatMessage(settings::LoadLocalizedString(settings::strings::kProfileDropped),
                                                  {path, std::to_string((dropped + (1u << 20) - 1) >> 20)}));
    record.image = std::move(image);
    record.format = format;
    record.sourcePath = path;
    record.orientation = orientation;
}

} // namespace

CFileManager::CFileManager(platform::UserInterface& ui) : ui_(ui) {}

std::uint64_t CFileManager::PictureMemoryLimit() {
    std::uint32_t megabytes = 0;
    settings::CMyRegistry reg;
    if (reg.openForReading())
        reg.readNumber(settings::strings::kValuePictureMemoryLimit, megabytes);
    return megabytes == 0 ? imaging::MemoryBudget::kDefaultBytes : std::uint64_t{megabytes} << 20;
}

void CFileManager::SetOperationMemory(imaging::MemoryBudget::OperationBytes operation) {
    operation_ = std::move(operation);
}

bool CFileManager::readFailed(const std::string& path, int detected) {
    const auto id = detected == imaging::kFormatUnknown ? settings::strings::kCannotReadPicture
                                                        : settings::strings::kUnrecognizedFormat;
    orderedUserInterface(ui_).showMessage(settings::formatMessage(settings::LoadLocalizedString(id), {path}),
                                          "Lumetra Pro", platform::MessageButtons::Ok,
                                          platform::MessageIcon::Warning);
    return false;
}

bool CFileManager::decodeFailed(const std::string& path, int format) {
    if (imaging::lastError() == imaging::Error::NoPixels) {
        orderedUserInterface(ui_).showMessage(
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kPictureNoPixels), {path}),
            "Lumetra Pro", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return false;
    }
    if (imaging::lastError() == imaging::Error::TooLarge) {
        const std::string text =
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kPictureTooLarge),
                                    {path, std::to_string(imaging::kMaxDimension),
                                     std::to_string(imaging::kMaxPixels / (1024 * 1024))});
        orderedUserInterface(ui_).showMessage(text, "Lumetra Pro", platform::MessageButtons::Ok,
                                              platform::MessageIcon::Warning);
        return false;
    }
    if (imaging::lastError() != imaging::Error::OverBudget)
        return readFailed(path, format);
    const auto megabytes = [](std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
    const std::string text = settings::formatMessage(
        settings::LoadLocalizedString(settings::strings::kPictureOverBudget),
        {path, megabytes(imaging::MemoryBudget::lastNeed()), megabytes(imaging::MemoryBudget::limit()),
         settings::LoadLocalizedString(settings::strings::kValuePictureMemoryLimit)});
    orderedUserInterface(ui_).showMessage(text, "Lumetra Pro", platform::MessageButtons::Ok,
                                          platform::MessageIcon::Warning);
    return false;
}

std::unique_ptr<imaging::Source> CFileManager::openPicture(const std::string& path, int wanted, int& format) {
    // A note left by an earlier read is not this picture's.
    (void)imaging::droppedIccProfileBytes();
    imaging::FileProbe probe = imaging::FileProbe::open(path);
    format = probe.format;
    // A folder, a pipe or a device is said to be one: "may be corrupted"
    // would send the user looking for the wrong fault.
    if (probe.error == platform::FileError::IsFolder || probe.error == platform::FileError::NotRegularFile) {
        const auto id = probe.error == platform::FileError::IsFolder
                            ? settings::strings::kPictureIsFolder
                            : settings::strings::kPictureNotRegularFile;
        orderedUserInterface(ui_).showMessage(
            settings::formatMessage(settings::LoadLocalizedString(id), {path}), "Lumetra Pro",
            platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return nullptr;
    }
    if (probe.error != platform::FileError::None) {
        readFailed(path, imaging::kFormatUnknown);
        return nullptr;
    }
    if (wanted != imaging::kFormatUnknown && probe.format != wanted) {
        readFailed(path, probe.format);
        return nullptr;
    }
    if (!imaging::isSupportedFormat(probe.format)) {
        readFailed(path, otherPictureFormat(probe.head) ? -1 : imaging::kFormatUnknown);
        return nullptr;
    }
    return imaging::Source::fromDescriptor(std::move(probe.fd), probe.size);
}

bool CFileManager::ReadPicture(const std::string& path, PictureRecord& record) {
    int format = imaging::kFormatUnknown;
    const auto src = openPicture(path, imaging::kFormatUnknown, format);
    if (!src)
        return false;
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);
    auto image = imaging::IS40_ReadImage(*src);
    if (!image)
        return decodeFailed(path, format);
    fillRecord(record, std::move(*image), format, path, orientationOf(*src, path, format));
    return true;
}

bool CFileManager::ReadPictureForTarget(const std::string& path, PictureRecord& record,
                                        const TargetForSize& targetFor, int& fullWidth, int& fullHeight) {
    int format = imaging::kFormatUnknown;
    const auto src = openPicture(path, imaging::kFormatUnknown, format);
    if (!src)
        return false;
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);

    std::optional<Image> image;
    if (format == imaging::kFormatJpeg) {
        const auto dims = imaging::IS40_GetJPGDims(*src);
        if (!dims)
            return decodeFailed(path, format);
        fullWidth = dims->width;
        fullHeight = dims->height;
        int tw = 0;
        int th = 0;
        targetFor(fullWidth, fullHeight, tw, th);
        Image img = (tw > 0 && th > 0 && tw < fullWidth && th < fullHeight)
                        ? imaging::IS40_ReadJPGForTarget(*src, tw, th)
                        : imaging::IS40_ReadJPG(*src);
        if (!img.empty())
            image = std::move(img);
    } else {
        image = imaging::IS40_ReadImage(*src);
        if (image) {
            fullWidth = image->width;
            fullHeight = image->height;
        }
    }
    if (!image)
        return decodeFailed(path, format);
    fillRecord(record, std::move(*image), format, path, orientationOf(*src, path, format));
    return true;
}

bool CFileManager::ReadTiffKeepingDepth(const std::string& path, PictureRecord& record) {
    int format = imaging::kFormatUnknown;
    const auto src = openPicture(path, imaging::kFormatTiff, format);
    if (!src)
        return false;
    return readTiff(*src, path, record);
}

bool CFileManager::ReadPictureKeepingTiffDepth(const std::string& path, PictureRecord& record) {
    int format = imaging::kFormatUnknown;
    const auto src = openPicture(path, imaging::kFormatUnknown, format);
    if (!src)
        return false;
    if (format == imaging::kFormatTiff)
        return readTiff(*src, path, record);
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);
    auto image = imaging::IS40_ReadImage(*src);
    if (!image)
        return decodeFailed(path, format);
    fillRecord(record, std::move(*image), format, path, orientationOf(*src, path, format));
    return true;
}

bool CFileManager::readTiff(imaging::Source& src, const std::string& path, PictureRecord& record) {
    const auto dims = imaging::IS40_GetTIFFDims(src);
    if (!dims)
        return readFailed(path, imaging::kFormatTiff);
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);
    imaging::Palette palette;
    auto image = imaging::IS40_ReadTIFF(src, dims->bitsPerPixel == 1 ? 1 : 24, &palette);
    if (!image)
        return decodeFailed(path, imaging::kFormatTiff);
    fillRecord(record, std::move(*image), imaging::kFormatTiff, path,
               knownOrientation(dims->info.orientation));
    record.tiffInfo = dims->info;
    record.palette = std::move(palette);
    return true;
}

bool CFileManager::WritePicture(const std::string& path, PictureRecord& record) {
    record.errorText.clear();
    const int format = record.format;
    if (format == imaging::kFormatUnknown) {
        record.errorText = "Unhandled exception - error code - " +
                           std::to_string(static_cast<int>(imaging::IS40_GetLastError()));
        orderedUserInterface(ui_).showMessage(record.errorText, "Lumetra Pro", platform::MessageButtons::Ok,
                                              platform::MessageIcon::Error);
        return false;
    }
    if (!imaging::isWritableFormat(format) || record.image.bitsPerPixel != 24) {
        imaging::setLastError(imaging::Error::BadParameter);
        record.errorText = writeErrorText(imaging::Error::BadParameter);
        return false;
    }
    // A format without a place for the profile gets the colours the profile
    // meant, in sRGB, which is what viewers assume there; the record then
    // holds those pixels without a profile.
    if (!imaging::holdsColourProfile(format) && !imaging::convertToSrgb(record.image)) {
        record.errorText = writeErrorText(imaging::IS40_GetLastError());
        return false;
    }
    const auto encode = [&record, format](imaging::Dest& dest) -> std::uint64_t {
        switch (format) {
        case imaging::kFormatBmp:
            return imaging::IS40_WriteBMP(dest, record.image);
        case imaging::kFormatJpeg:
            return imaging::IS40_WriteJPG(dest, record.image, record.jpegQuality);
        case imaging::kFormatPng:
            return imaging::IS40_WritePNG(dest, record.image);
        case imaging::kFormatPcx:
            return imaging::IS40_WritePCX(dest, record.image);
        case imaging::kFormatTiff:
            return imaging::IS40_WriteTIFF(dest, record.image, nullptr, 4, nullptr);
        case imaging::kFormatTga:
            return imaging::IS40_WriteTGA(dest, record.image);
        case imaging::kFormatWebp:
            return imaging::IS40_WriteWEBP(dest, record.image, record.jpegQuality);
        case imaging::kFormatAvif:
            return imaging::IS40_WriteAVIF(dest, record.image, record.jpegQuality);
        }
        return 0;
    };
    const bool ok = writeEncoded(path, record, encode);
    // Queued markers belong to this one write, whatever its outcome.
    if (format == imaging::kFormatJpeg)
        imaging::IS40_ClearJPGOutputMarkers();
    return ok;
}

bool CFileManager::WriteTiff1Bit(const std::string& path, PictureRecord& record) {
    record.errorText.clear();
    return writeEncoded(path, record, [&record](imaging::Dest& dest) {
        return imaging::IS40_WriteTIFF(dest, record.image, record.palette.empty() ? nullptr : &record.palette,
                                       4, &record.tiffInfo);
    });
}

bool CFileManager::writeEncoded(const std::string& path, PictureRecord& record,
                                const std::function<std::uint64_t(imaging::Dest&)>& encode) {
    // The reason of an earlier failure is not this write's.
    imaging::setLastError(imaging::Error::None);
    if (holdsPictureOrder()) {
        // The picture's turn: straight into the file.
        if (refusedByBatch(path, record))
            return false;
        auto dest = imaging::IS40_OpenFileDest(path);
        const bool ok = dest && encode(*dest) > 0 && imaging::IS40_CloseDest(std::move(dest));
        return finishWrite(ok, path, record);
    }
    // Earlier pictures are still at work: encode now, into memory, and put the
    // bytes in place in this picture's turn. What is refused or fails, and in
    // which order, is decided exactly as for a write made in turn.
    auto encoded = imaging::Dest::openMemory();
    const bool encodedOk = encode(*encoded) > 0;
    const imaging::Error encodeError = imaging::IS40_GetLastError();
    if (refusedByBatch(path, record))
        return false;
    auto dest = imaging::IS40_OpenFileDest(path);
    if (dest && !encodedOk)
        dest->fail(encodeError);
    const bool ok =
        dest && encodedOk && dest->write(encoded->memory()) && imaging::IS40_CloseDest(std::move(dest));
    return finishWrite(ok, path, record);
}

std::uint64_t CFileManager::FitJpegToSize(std::uint64_t limit, PictureRecord& record) {
    const auto encodedSize = [&record](int quality) -> std::optional<std::uint64_t> {
        auto probe = imaging::Dest::openMemory();
        const std::uint64_t size = imaging::IS40_WriteJPGProbe(*probe, record.image, quality);
        return size > 0 ? std::optional<std::uint64_t>(size) : std::nullopt;
    };
    return searchJpegQuality(limit, record.size(), record.jpegQuality, encodedSize);
}

int CFileManager::DetectFormat(const std::string& path) {
    return imaging::FileProbe::detectFormat(path);
}

int CFileManager::ReadOrientation(const std::string& path) {
    imaging::FileProbe probe = imaging::FileProbe::open(path);
    if (probe.error != platform::FileError::None ||
        (probe.format != imaging::kFormatJpeg && probe.format != imaging::kFormatTiff &&
         probe.format != imaging::kFormatWebp))
        return 1;
    const auto src = imaging::Source::fromDescriptor(std::move(probe.fd), probe.size);
    return src ? orientationOf(*src, path, probe.format) : 1;
}

} // namespace engine
