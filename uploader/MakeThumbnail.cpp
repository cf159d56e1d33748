#include "uploader/MakeThumbnail.h"

#include "uploader/FitInBox.h"

namespace {

// The whole picture at 24 bits, or nullopt. The imaging library's readers
// are not part of this build yet, so no file reads as a picture for now.
std::optional<imaging::Image> readPicture(const std::string&) {
    return std::nullopt;
}

} // namespace

std::optional<imaging::Image> MakeThumbnail(const std::string& path, int W, int H) {
    if (W <= 0 || H <= 0)
        return std::nullopt;
    const auto picture = readPicture(path);
    if (!picture || picture->empty())
        return std::nullopt;
    const tessaport::BoxSize size = tessaport::FitInBox(W, H, picture->width, picture->height);
    const tessaport::BoxPoint at = tessaport::CentreInBox(W, H, size.width, size.height);
    (void)at;
    return std::nullopt;
}
