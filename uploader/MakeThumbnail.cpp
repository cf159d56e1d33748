#include "uploader/MakeThumbnail.h"

#include "imaging/IS40Files.h"
#include "imaging/IS40Pixels.h"
#include "imaging/IS40ReadImage.h"
#include "uploader/FitInBox.h"

#include <sys/stat.h>

namespace {

// Larger files are not read for a thumbnail: the whole file would sit in
// memory only to show a small picture, and no camera picture is this big.
constexpr long long kMaxThumbnailFileBytes = 256ll * 1024 * 1024;

// The picture at 24 bits in any format the library reads, or nullopt. A
// JPEG comes decoded at the smallest scale that still covers the box: the
// same thumbnail, many times faster for a camera picture.
std::optional<imaging::Image> readPicture(const std::string& path, int W, int H) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxThumbnailFileBytes)
        return std::nullopt;
    const std::unique_ptr<imaging::Source> source = imaging::IS40_OpenFileSource(path);
    if (!source)
        return std::nullopt;
    return imaging::IS40_ReadImageForTarget(*source, W, H);
}

} // namespace

std::optional<imaging::Image> MakeThumbnail(const std::string& path, int W, int H) {
    if (W <= 0 || H <= 0)
        return std::nullopt;
    const auto picture = readPicture(path, W, H);
    if (!picture || picture->empty() || picture->bitsPerPixel != 24)
        return std::nullopt;
    const tessaport::BoxSize size = tessaport::FitInBox(W, H, picture->width, picture->height);
    const tessaport::BoxPoint at = tessaport::CentreInBox(W, H, size.width, size.height);
    const imaging::Image small = imaging::IS40_ResizeImage(*picture, size.width, size.height);
    if (small.empty())
        return std::nullopt;
    imaging::Image canvas = imaging::Image::rgb(W, H);
    if (canvas.empty() || !imaging::IS40_FillSolidRect(canvas, {0, 0, W, H}, 0) ||
        !imaging::IS40_OverlayImage(canvas, small, at.x, at.y, 1.0))
        return std::nullopt;
    return canvas;
}
