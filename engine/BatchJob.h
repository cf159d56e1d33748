#pragma once
// One batch: the operation, its options and the pictures, plus the run's
// state. Owned by the batch window (or the headless command) for the length
// of the run; processors read the options and update the state.

#include "engine/CaptionSettings.h"
#include "engine/EffectSettings.h"
#include "engine/OperationKind.h"
#include "engine/PictureNotice.h"
#include "engine/SkipNote.h"
#include "imaging/FormatCode.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct BatchJob {
    OperationKind operation = OperationKind::Resize;

    /// Full paths in list order; each entry is replaced by its picture's
    /// result path once decided, so a chained batch works on the results.
    std::vector<std::string> pictures;
    /// New file names parallel to `pictures` (Rename only).
    std::vector<std::string> newNames;

    // Output options shared by the writing operations.
    int jpegQuality = 75;     ///< 0..100
    int jpegQualityFromSource = 0; ///< 1: a JPEG made from a JPEG keeps the source's quality
    std::string customFolder; ///< empty: beside the source
    int sameAsSource = 0;     ///< 1: write beside the source
    int addSuffix = 0;        ///< 1: new name with the operation's suffix
    int maxFileSizeOn = 0;    ///< 1: fit JPEG output under maxFileSizeKB
    int maxFileSizeKB = 512;
    /// 1: an original is put into the Trash before it is replaced or
    /// removed (setting "UseTrash").
    int useTrash = 1;
    /// 1: every result gets its source's modification time; 0: only a
    /// result that replaces its source keeps its times (setting
    /// "KeepFileTimes").
    int keepFileTimes = 0;
    /// 1: no write goes over a file that exists; such a picture is left as
    /// it is (OutputClaims refuses the write).
    int noClobber = 0;

    // Resize.
    int resizeType = 3; ///< 1 640x480, 2 800x600, 3 1024x768, 4 handheld, 5 custom
    int customWidth = 0;
    int customHeight = 0;
    int keepAspect = 1;
    int doNotEnlarge = 1;

    // Rotate.
    int rotateAngle = 0; ///< 90, -90, 180, or 0 for the EXIF orientation
    int losslessRotate = 0;

    // Format conversion.
    int outputFormat = 3; ///< format code
    int skipSameFormat = 1;
    int inputFormat = 0; ///< carried from the dialog; no processor reads it

    // Caption & Frame.
    CaptionSettings caption;

    // Effects.
    EffectSettings effects;

    // Crop: one picture, the rectangle drawn in the crop window.
    int cropEnabled = 0;    ///< 1 when a rectangle was drawn; 0 skips the picture
    std::string cropSource; ///< the picture shown in the crop window
    int cropX = 0;          ///< top-left corner in pixels of the picture as displayed (orientation applied)
    int cropY = 0;
    int cropWidth = 0; ///< size in pixels of the picture as displayed
    int cropHeight = 0;
    int cropAddSuffix = 1; ///< 1: name the result with "_cropped"

    // Remove personal data; the re-encoding operations drop the same.
    int stripLevel = 0; ///< imaging::StripLevel: 0 nothing, 1 location, 2 camera and owner too, 3 all

    // Run state.
    int processedCount = 0;
    int skippedCount = 0;
    std::string errorLog;
    bool leaveUnchanged = false;
    std::size_t position = 0; ///< index of the picture being processed
    /// Every picture not processed, in list order, with its reason.
    std::vector<SkipNote> skipNotes;
    /// Pictures a cancelled run never reached; neither processed nor skipped.
    int notProcessedCount = 0;
    /// Notes on processed pictures, in list order.
    std::vector<PictureNotice> notices;

    /// The quality a result in `outputFormat` is written at: with
    /// jpegQualityFromSource a JPEG result keeps its source's quality where
    /// one is known (`sourceQuality` > 0, a JPEG source); anything else gets
    /// `chosen`, jpegQuality unless the caller chose another.
    int writeQuality(int outputFormat, int sourceQuality, int chosen) const {
        return jpegQualityFromSource && outputFormat == imaging::kFormatJpeg && sourceQuality > 0 ? sourceQuality
                                                                                                  : chosen;
    }
    int writeQuality(int outputFormat, int sourceQuality) const {
        return writeQuality(outputFormat, sourceQuality, jpegQuality);
    }

    /// Appends the error-log line of a failed write: CR LF, the result path,
    /// " : ", the writer's error text.
    void logWriteFailure(const std::string& resultPath, const std::string& errorText) {
        errorLog += "\r\n" + resultPath + " : " + errorText;
    }
};

} // namespace engine
