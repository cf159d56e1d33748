/*
 * Decodes pictures for the previews through the batch's file reader, with a user interface that
 * answers every request by itself. decodePicture keeps the full size, while decodeFitted tells the
 * reader the size it needs, resamples what comes back and turns it upright last. Sizes therefore
 * exist in two forms, as stored and as displayed, and must be swapped whenever one is used for the
 * other. fitPicture resizes a picture already in memory.
 */
#include "dialogs/preview/PreviewPictures.h"

#include "engine/CFileManager.h"
#include "engine/PictureTurn.h"
#include "engine/UprightPicture.h"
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
        // Answers at once, so the reader never waits for a user.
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
    if (!files.ReadPicture(path, record) || !engine::turnUpright(record))
        return {};
    return std::move(record.image);
}

FittedPicture decodeFitted(const std::string& path, imaging::Size box) {
    QuietUserInterface quiet;
    engine::CFileManager files(quiet);
    engine::PictureRecord record;
    FittedPicture result;
    // The picture fits the box as displayed: one stored sideways is decoded
    // for the box turned the same way, and turned upright once it is small.
    const bool sideways =
        engine::PictureTurn::forOrientation(engine::CFileManager::ReadOrientation(path)).swapsSides();
    const auto turned = [sideways](imaging::Size s) {
        return sideways ? imaging::Size{s.height, s.width} : s;
    };
    // Called with the stored size, it fits the displayed size and swaps the answer back. A
    // sideways 4000x3000 picture is displayed as 3000x4000, fits a 600x800 box at 600x800, and is
    // requested as 800x600.
    const auto target = [&](int width, int height, int& targetWidth, int& targetHeight) {
        const imaging::Size fit = turned(imaging::fitSize(box, turned({width, height})));
        targetWidth = fit.width;
        targetHeight = fit.height;
    };
    imaging::Size stored;
    if (!files.ReadPictureForTarget(path, record, target, stored.width, stored.height))
        return {};
    // From here on the orientation found by the actual read decides, not the one looked up
    // beforehand.
    const engine::PictureTurn shown = engine::PictureTurn::forOrientation(record.orientation);
    result.fullSize = shown.swapsSides() ? imaging::Size{stored.height, stored.width} : stored;
    imaging::Size fit = imaging::fitSize(box, result.fullSize);
    if (fit.width <= 0 || fit.height <= 0)
        return {};
    // The image is still in its stored orientation, so the displayed fit size is swapped before
    // comparing and resizing.
    if (shown.swapsSides())
        fit = {fit.height, fit.width};
    // The reader may return more pixels than requested, as a scaled JPEG decode rarely hits the
    // exact size.
    if (record.image.width != fit.width || record.image.height != fit.height)
        record.image = imaging::IS40_ResizeImage(record.image, fit.width, fit.height);
    // Turning comes after the resize, so fewer pixels have to be moved.
    if (!engine::turnUpright(record))
        return {};
    result.image = std::move(record.image);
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
