#include "uploader/UploadThreadProc.h"

#include "uploader/CPhotoUploader.h"
#include "uploader/MakeThumbnail.h"
#include "uploader/UploadWindowPort.h"
#include "uploader/UploaderTexts.h"

void UploadThreadProc(CPhotoUploader& engine, tessaport::UploadWindowPort& window, tessaport::BoxSize box) {
    // A copy: the list does not change while the worker runs, but the
    // worker should not depend on that.
    const std::vector<std::string> files = engine.GetFileList();
    const std::size_t n = files.size();
    bool hasThumbnail = false;
    for (std::size_t i = 0; i < n; ++i) {
        auto thumbnail = MakeThumbnail(files[i], box.width, box.height);
        const bool made = thumbnail.has_value();
        // A file that is no picture still goes up; its number is shown all
        // the same, so the count never lags behind the file being sent.
        if (made || hasThumbnail)
            window.SetThumbnail(std::move(thumbnail));
        hasThumbnail = made;
        window.SetUploadingText(tessaport::texts::UploadingFile(i + 1, n));
        if (!engine.UploadPhoto(files[i], window)) {
            window.SetUploadingText("");
            if (hasThumbnail)
                window.SetThumbnail(std::nullopt);
            window.CloseWindow(false);
            return;
        }
    }
    window.SetUploadingText(tessaport::texts::kUploadedSuccessfully);
    if (hasThumbnail)
        window.SetThumbnail(std::nullopt);
    window.CloseWindow(true);
}
