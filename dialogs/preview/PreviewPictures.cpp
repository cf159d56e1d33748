#include "dialogs/preview/PreviewPictures.h"

#include "engine/CFileManager.h"
#include "imaging/IS40Pixels.h"
#include "platform/ui/UserInterface.h"

namespace dialogs::preview {

namespace {

// The reader reports unreadable files in message boxes; a preview shows
// nothing instead.
class QuietUserInterface final : public platform::UserInterface {
public:
    platform::Answer showMessage(const std::string&, const std::string&, platform::MessageButtons,
                                 platform::MessageIcon) override {
        return platform::Answer::Cancel;
    }
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return std::nullopt; }
    void beep() override {}
    bool openFolder(const std::string&) override { return false; }
    bool openLink(const std::string&) override { return false; }
};

} // namespace

imaging::Image decodePicture(const std::string& path) {
    QuietUserInterface quiet;
    engine::CFileManager files(quiet);
    engine::PictureRecord record;
    if (!files.ReadPicture(path, record))
        return {};
    return std::move(record.image);
}

FittedPicture decodeFitted(const std::string& path, imaging::Size box) {
    QuietUserInterface quiet;
    engine::CFileManager files(quiet);
    engine::PictureRecord record;
    FittedPicture result;
    const auto target = [box](int width, int height, int& targetWidth, int& targetHeight) {
        const imaging::Size fit = imaging::fitSize(box, {width, height});
        targetWidth = fit.width;
        targetHeight = fit.height;
    };
    if (!files.ReadPictureForTarget(path, record, target, result.fullSize.width, result.fullSize.height))
        return {};
    const imaging::Size fit = imaging::fitSize(box, result.fullSize);
    if (fit.width <= 0 || fit.height <= 0)
        return {};
    if (record.image.width == fit.width && record.image.height == fit.height)
        result.image = std::move(record.image);
    else
        result.image = imaging::IS40_ResizeImage(record.image, fit.width, fit.height);
    return result;
}

imaging::Image fitPicture(const imaging::Image& picture, imaging::Size box) {
    const imaging::Size fit = imaging::fitSize(box, {picture.width, picture.height});
    if (picture.empty() || fit.width <= 0 || fit.height <= 0)
        return {};
    if (fit.width == picture.width && fit.height == picture.height)
        return picture;
    return imaging::IS40_ResizeImage(picture, fit.width, fit.height);
}

} // namespace dialogs::preview
