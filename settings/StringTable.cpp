/*
 * Holds the built-in texts in one constant array sorted by number and finds them by binary search.
 * LoadLocalizedString turns to find when the language pack has no text for a number, while
 * languagePackPath calls find directly, because it must know where the pack is before a pack can
 * be read. The order that the search relies on is checked while compiling, so nothing has to be
 * set up or sorted at run time. The array never changes, so lookups need no lock and no earlier
 * call. A new text needs a number in StringId.h and an entry at its sorted place here.
 */
#include "settings/StringTable.h"

#include "settings/StringId.h"

#include <algorithm>

// The support mail address and the homepage are settings of the build
// (cmake -DLUMETRA_SUPPORT_MAIL=... -DLUMETRA_HOMEPAGE=...).
#ifndef LUMETRA_SUPPORT_MAIL
#define LUMETRA_SUPPORT_MAIL "support@norvane.example"
#endif
#ifndef LUMETRA_HOMEPAGE
// Used only when the build sets no value of its own. A replacement must expand to a quoted string
// literal, as this one does, because it initialises an entry of a constexpr array. The same holds
// for the mail address, which is also joined to the literal before it in the kSupportInfo entry;
// anything but a literal would not compile there. That address appears in two entries,
// kSupportInfo and kSupportMailAddress, so changing the macro keeps both in step.
#define LUMETRA_HOMEPAGE "https://www.norvane.example/lumetra-pro/"
#endif

namespace settings {

namespace {

using namespace strings;

// Numbering:
//   100-999    the product's own string numbers;
//   2000-2099  settings value names (Overwrite ... lang), numbered here in
//              the order the settings are documented, grouped by dialog;
//   2100-2199  key paths of the per-user hive;
//   3000-      other texts that needed a number (3200-3299: the summary,
//              its details, the progress window, browser and mail failures).
// The value names keep their exact spelling, including the trailing blank
// of "CaptionFontStyle " and "CaptionGraphPath " and the single f of
// "Efects...": they are the names stored.
constexpr StringTable::Entry kEntries[] = {
    {kQualityLow, "Low"},
    {kQualityMedium, "Medium"},
    {kQualityHigh, "High"},
    {kQualityBest, "Best"},
    {kFormatJpg, "JPG"},
    {kFormatBmp, "BMP"},
    {kFormatTiff, "TIFF"},
    {kFormatPng, "PNG"},
    {kFormatPcx, "PCX"},
    {kFormatTga, "TGA"},
    {kProgressCaption, "Lumetra Pro is processing picture(s).....please wait"},
    {kUploadMenu, " Upload to Flickr"},
    {kSettingsRoot, "Software\\Norvane\\Lumetra Pro\\2.5"},
    {kCustomDimensionsInvalid, "Custom dimensions must be valid numbers greater than 0"},
    {kSummaryMessage, "%d picture(s) processed successfully, %d skipped"},
    {kUnrecognizedFormat, "Unrecognized image format (%s), image is skipped"},
    {kCannotReadPicture, "Cannot read picture file (%s). The file may be corrupted!"},
    {kInvalidPictureSize, "Requested picture size is invalid!"},
    {kResizeFailed, "Error while resizing image"},
    {kSupportInfo, "Norvane\n" LUMETRA_SUPPORT_MAIL},
    {kHomepage, LUMETRA_HOMEPAGE},
    {kVersionText, "Lumetra Pro Version 2.5"},
    {kVersionNumber, "2.5"},
    {kBuildCode, "080909"},
    {kQuality25, "25"},
    {kQuality50, "50"},
    {kQuality75, "75"},
    {kQuality100, "100"},
    {kAspect3x2, "Aspect 3:2"},
    {kAspect4x3, "Aspect 4:3"},
    {kAspect16x9, "Aspect 16:9"},
    {kAspectCustom, "Custom aspect"},
    {kRotateMenu, " Rotate"},
    {kResizeMenu, " Resize"},
    {kCaptionFrameMenu, " Caption && Frame"},
    {kEffectsMenu, " Effects/Filters"},
    {kRenameMenu, " Rename"},
    {kConvertMenu, " Format conversion"},
    {kCropMenu, " Crop"},
    {kAboutMenu, " About"},
    {kHelpMenu, " Help"},
    {kConvertCaption, "Lumetra Pro - Format conversion"},
    {kRenameCaption, "Lumetra Pro - Rename"},
    {kResizeCaption, "Lumetra Pro - Resize"},
    {kCropCaption, "Lumetra Pro - Crop"},
    {kRotateCaption, "Lumetra Pro - Rotate"},
    {kAboutTitle, "About Lumetra Pro "},
    {kSkipReasons,
     "(Possible skipping reasons include \r\n  saving to a read-only destination like CD, \r\n "
     "attempting to overwrite locked or write-protected file, \r\n failing to open the original "
     "picture, ..."},
    {kPickDirectory, "Pick a Directory"},
    {kLessOptions, "<< Less options"},
    {kMoreOptions, ">> More options"},
    {kOldFileName, "Old file name"},
    {kNewFileName, "New file name"},

    {kValueOverwrite, "Overwrite"},
    {kValueFileName, "FileName"},
    {kValueCustomPath, "CustomPath"},
    {kValueJpegQuality, "JpegQuality"},
    {kValueMaxFileSize, "MaxFileSize"},
    {kValueResizeType, "ResizeType"},
    {kValueResizeCustomWidth, "ResizeCustomWidth"},
    {kValueResizeCustomHeight, "ResizeCustomHeight"},
    {kValueResizeKeepAspect, "ResizeKeepAspect"},
    {kValueResizeDoNotEnlarge, "ResizeDoNotEnlarge"},
    {kValueResizeMaxFileSize, "ResizeMaxFileSize"},
    {kValueRotateAngle, "RotateAngle"},
    {kValueRotateLossless, "RotateLossless"},
    {kValueRotateCustomFolder, "RotateCustomFolder"},
    {kValueConvertOutputFormat, "ConvertOutputFormat"},
    {kValueConvertInputFormat, "ConvertInputFormat"},
    {kValueConvertSkipFile, "ConvertSkipFile"},
    {kValueConvertMaxFileSize, "ConvertMaxFileSize"},
    {kValueCaptionCheckMark, "CaptionCheckMark"},
    {kValueCaptionMark, "CaptionMark"},
    {kValueCaptionText, "CaptionText"},
    {kValueCaptionFont, "CaptionFont"},
    {kValueCaptionFontSize, "CaptionFontSize"},
    {kValueCaptionFontStyle, "CaptionFontStyle "},
    {kValueCaptionFontColor, "CaptionFontColor"},
    {kValueCaptionGraphPath, "CaptionGraphPath "},
    {kValueTransparency, "Transparency"},
    {kValueCaptionTextPosition, "CaptionTextPosition"},
    {kValueCaptionXPos, "CaptionXPos"},
    {kValueCaptionYPos, "CaptionYPos"},
    {kValueCaptionCheckInner, "CaptionCheckInner"},
    {kValueCaptionIFrameWidth, "CaptionIFrameWidth"},
    {kValueCaptionIFrameColor, "CaptionIFrameColor"},
    {kValueCaptionCheckOuter, "CaptionCheckOuter"},
    {kValueCaptionOFrameWidth, "CaptionOFrameWidth"},
    {kValueCaptionOFrameColor, "CaptionOFrameColor"},
    {kValueCaptionFontPos, "CaptionFontPos"},
    {kValueCaptionGraphPos, "CaptionGraphPos"},
    {kValueEfectsOptions, "EfectsOptions"},
    {kValueEfectsInvert, "EfectsInvert"},
    {kValueEfectsSepia, "EfectsSepia"},
    {kValueFlipOption, "FlipOption"},
    {kValueCropStyle, "CropStyle"},
    {kValueCropAspect, "CropAspect"},
    {kValueCropAspectCustomX, "CropAspectCustomX"},
    {kValueCropAspectCustomY, "CropAspectCustomY"},
    {kValueCropWidth, "CropWidth"},
    {kValueCropHeight, "CropHeight"},
    {kValueCropShowOptions, "CropShowOptions"},
    {kValueCropPositionX, "CropPositionX"},
    {kValueCropPositionY, "CropPositionY"},
    {kValueCropWndWidth, "CropWndWidth"},
    {kValueCropWndHeight, "CropWndHeight"},
    {kValueCropWndMaximized, "CropWndMaximized"},
    {kValueRenameCase, "RenameCase"},
    {kValueRenameDigits, "RenameDigits"},
    {kValueRenameStart, "RenameStart"},
    {kValueRenameStep, "RenameStep"},
    {kValueAppPath, "AppPath"},
    {kValueOldRegCopied, "OLD Reg Copied 2.0"},
    {kValueLang, "lang"},

    {kProductKey, "Software\\Norvane\\Lumetra Pro"},
    // Outside the product key on purpose: the migration reads every subkey
    // of the product key as a version number.
    {kLanguageKey, "Software\\Norvane\\Language"},

    {kCopyRegistryError, "Error during copying of reg entries!"},
    {kSupportMailAddress, LUMETRA_SUPPORT_MAIL},
    {kCommandNotAvailable, "%s is not available yet in this build."},
    {kOtherPictureOfBatch, "is another picture of this batch; %s was left as it is"},
    {kAlreadyWrittenInBatch, "was already written for %s in this batch; %s was left as it is"},
    {kSourceKeptNotRemovable, "may not be removed, so it was kept beside %s"},
    {kNotOwnFile, "is another file, not this picture's own, and was not replaced; %s was left as it is"},
    {kReplacedNotTrashed, "was replaced, but could not be kept in the Trash first: %s"},
    {kRemovedNotTrashed, "was removed, but could not be kept in the Trash first: %s"},
    {kTrashNone, "no Trash can be used on its file system"},
    {kTrashNoHardLinks, "its file system cannot give it a second name in the Trash"},
    {kSummaryNotTrashed, "%d original(s) could not be kept in the Trash"},
    {kDetailsProcessedNotes, "Pictures that were processed, and what to know about them:"},
    {kValueUseTrash, "UseTrash"},
    {kValueKeepFileTimes, "KeepFileTimes"},

    {kValuePictureMemoryLimit, "PictureMemoryLimitMB"},
    {kPictureOverBudget,
     "Cannot read picture file (%s). It would need %s MB of memory, more than the %s MB a "
     "picture may use (setting \"%s\")."},
    {kPictureIsFolder, "Cannot read picture file (%s). It is a folder, not a file."},
    {kPictureNotRegularFile,
     "Cannot read picture file (%s). It is a pipe, socket or device, not an ordinary file."},
    {kPictureTooLarge,
     "Cannot read picture file (%s). It is larger than a picture may be: at most %s pixels a side and %s "
     "megapixels."},
    {kPictureNoPixels, "Cannot read picture file (%s). It has no pixels: its header gives it a width or height of 0."},
    {kMessageAboutFile, "%s (%s)"},
    {kProfileDropped,
     "%s: its colour profile of %s MB was dropped (a profile may take at most 4 MB); its colours are taken as sRGB"},

    {kBrowserNotStarted, "No web browser could be started to open\n%s"},
    {kMailNotStarted, "No mail program could be started. Please write to %s."},
    {kSummaryOkButton, "OK"},
    {kSummaryOpenFolderButton, "Open destination folder"},
    {kSummaryNextOperationButton, "<< Next operation "},
    {kSummaryDetailsButton, "Details"},
    {kDetailsCaption, "Lumetra Pro - Details"},
    {kDetailsIntro, "Pictures that were not processed, and why:"},
    {kDetailsCloseButton, "Close"},
    {kSummaryCaption, "Lumetra Pro"},
    {kSummaryNotReached, "%d picture(s) not processed: the batch was cancelled"},
    {kSummaryNotEnlarged, "%d picture(s) left as they were: already small enough (not enlarged)"},
    {kSummaryNoTurnNeeded, "%d picture(s) left as they were: no turn to apply"},
    {kSummarySameFormat, "%d picture(s) left as they were: already in the chosen format"},
    {kSummaryLeftAsItIs, "%d picture(s) left as they were"},
    {kReasonNotEnlarged, "left as it was: already small enough (not enlarged)"},
    {kReasonNoTurnNeeded, "left as it was: no turn to apply"},
    {kReasonSameFormat, "left as it was: already in the chosen format"},
    {kReasonLeftAsItIs, "left as it was"},
    {kReasonRefused,
     "skipped: it could not be read or processed (the message shown during the run says why)"},
    {kReasonNotReached, "not processed: the batch was cancelled before it"},
    {kReasonWriteFailed, "could not write %s: %s"},
    {kProgressCancelButton, "Cancel"},
    {kProgressPicture, "Picture %d of %d: %s"},
    {kProgressCancelling, "Cancelling after this picture..."},
    {kRenameErrorName, "Error!"},
    {kRenameDuplicateName, "Error!Duplicate file names."},
    {kRenameFailed, "Cannot rename the file %s to %s:\n%s"},
    {kRenameRefusedCharacter, "%s: not renamed: the new name holds one of [ ] / \\ : > < ?"},
    {kRenameRefusedDot, "%s: not renamed: the new name starts with a dot, which would hide the file"},
    {kRenameRefusedControl, "%s: not renamed: the new name holds a line break, a tab or another control character"},
    {kRenameRefusedLength, "%s: not renamed: the new name is longer than 259 characters or 255 bytes"},
    {kRenameRefusedBlankMask, "not renamed: the mask is empty"},
    {kRenameRefusedNoToken,
     "not renamed: the mask holds none of [N], [YMD], [HMS] and [C], so every picture would get the same name"},
    {kCaptionDialogCaption, "Lumetra Pro - Caption & Frame"},
    {kEffectsDialogCaption, "Lumetra Pro - Effects/Filters"},
    {kCaptionSampleText, "Copyright YYYY Sample Text"},
    {kPositionTopLeft, "Top left"},
    {kPositionTopCenter, "Top center"},
    {kPositionTopRight, "Top right"},
    {kPositionBottomLeft, "Bottom left"},
    {kPositionBottomCenter, "Bottom center"},
    {kPositionBottomRight, "Bottom right"},
    {kStyleNormal, "Normal"},
    {kStyleBold, "Bold"},
    {kStyleItalic, "Italic"},
    {kEffectGrayscale, "Grayscale"},
    {kEffectInvertColors, "Invert colors"},
    {kEffectSepia, "Sepia"},
    {kEffectFlip, "Flip"},
    // Qt's filter form of the graphic chooser's list; .jpeg and .tiff join
    // their three-letter spellings.
    {kGraphicFileFilter,
     "All supported formats (*.jpg *.jpeg *.bmp *.png *.tif *.tiff *.pcx *.tga *.webp *.heic *.heif *.avif);;"
     "Bitmap format (*.bmp);;JPEG format (*.jpg *.jpeg);;PNG format (*.png);;TIFF format (*.tif *.tiff);;"
     "PCX format (*.pcx);;TGA format (*.tga);;WebP format (*.webp);;HEIF format (*.heic *.heif);;"
     "AVIF format (*.avif)"},
    {kBatchFileError, "%s: %s"},
    {kBatchIsFolder, "%s: is a folder (use -r to take the pictures in it)"},
    {kBatchNotPicture,
     "%s: not a picture in a format Lumetra Pro reads (BMP, JPEG, PNG, PCX, TIFF, TGA, WebP, HEIC, AVIF)"},
    {kBatchNotRegularFile, "%s: not a regular file"},
    {kBatchNoPicturesInFolder, "%s: no pictures in this folder"},
    {kBatchWriteFailed, "%s: not written: %s"},
    {kBatchNotEnlarged, "%s: left as it is: smaller than the size asked for (--no-enlarge off enlarges it)"},
    {kBatchSameFormat, "%s: left as it is: already in the output format"},
    {kBatchNoTurnNeeded, "%s: left as it is: its EXIF orientation asks for no turn"},
    {kBatchTooLarge, "%s: does not fit in %s KB at any JPEG quality"},
    {kBatchLosslessJpegOnly, "%s: lossless rotation works on JPEG pictures only"},
    {kBatchNotTurned, "%s: could not be turned"},
    {kBatchGraphicFailed, "%s: the graphic cannot be stamped on it; copied unchanged to %s"},
    {kBatchCropOutside, "%s: the rectangle lies outside the picture"},
    {kBatchEffectFailed, "%s: the effect could not be applied"},
    {kBatchNotProcessed, "%s: not processed"},
    {kBatchCopyFailed, "%s: left as it is, but its copy %s could not be written"},
    {kBatchOptionFile, "%s %s: %s"},
    {kBatchResultLine, "%s -> %s"},
    {kBatchTiming, "%s (%s ms)"},
    {kBatchProgress, "[%s/%s] %s %s"},
    {kBatchNamesRefused, "the new names are refused; nothing was renamed"},

    {kExistsNotReplaced, "exists already and is not replaced; %s was left as it is"},
    {kBatchLeftExists, "%s: left as it is: %s exists already (--no-clobber)"},
    {kBatchLeftOtherPicture, "%s: left as it is: its result %s would replace another picture of this batch"},
    {kBatchLeftWrittenBefore, "%s: left as it is: its result %s was already written for %s"},
    {kBatchReplaces, "%s, replaces %s"},
    {kBatchRemoves, "%s, removes %s"},
    {kBatchDashIsNoFile, "%s: No such file or directory (--files-from - reads names from standard input)"},

    {kNoPictureCaption, "Lumetra Pro"},
    {kNoPictureOne, "\"%s\" is not a picture Lumetra Pro can read."},
    {kNoPictureMany, "None of these files is a picture Lumetra Pro can read:"},
    {kNoPictureMore, "and %d more"},
    {kNoPictureFormats,
     "Lumetra Pro reads BMP, JPEG, PNG, PCX, TIFF, TGA, WebP, HEIC/HEIF and AVIF pictures, "
     "recognised by their content, not their names."},

    {kFormatWebp, "WEBP"},
    {kFormatAvif, "AVIF"},
    {kHostNoDisplayForMenu, "no display to show the menu on"},
    {kHostNoDisplayForWindows, "no display to show the command's windows on"},
    {kHostDisplayUnreachable, "%s: no display server answers at %s"},
};

// Checks the whole table by comparing neighbours, which is enough: if each number is lower than
// the next, it is lower than all that follow. Being constexpr, it can run inside the static_assert
// below and costs nothing when the program starts. Using >= instead of > makes it refuse equal
// numbers as well as falling ones: 108, 109, 109 fails at the third entry, and 108, 110, 109 fails
// there too.
constexpr bool sortedAndUnique() {
    // Starts at 1 because each step looks back at entry i - 1. The bound comes from the array
    // itself, so a new entry is covered without a count to update.
    for (std::size_t i = 1; i < std::size(kEntries); ++i)
        if (kEntries[i - 1].id >= kEntries[i].id)
            return false;
    // Gaps between numbers are fine: 117 followed by 120 passes, since only the order matters.
    // Numbers can therefore be left free between groups.
    return true;
}
// Stops the build when an entry is put in the wrong place. Without it a misplaced entry would
// still compile, but the binary search in find could pass it by and report a number as unknown
// although its text is in the table. Of two entries with the same number, find would return the
// first and the second would never be seen. The check does not compare the table with StringId: a
// number declared there without an entry here still compiles, and find then returns nothing for
// it.
static_assert(sortedAndUnique(), "string table entries must be sorted by number, each number once");

} // namespace

// Gives nullopt for a number that has no entry, which keeps "no such number" apart from a text
// that is empty; LoadLocalizedString turns the former into an empty string. languagePackPath
// dereferences the result for kLanguageKey and kValueLang without a test, so these two entries
// must stay in the table. The view points at constant data that lives as long as the program, so
// callers may keep it without copying. Language packs play no part here: the result is the
// built-in text even while a pack is in use.
std::optional<std::string_view> StringTable::find(int id) {
    // Finds the first entry whose number is not lower than id. The lambda takes an entry and a
    // plain int, in the order lower_bound passes them, so no dummy entry has to be built for the
    // search. For 200 it passes over 108 to 121 and stops at 200 itself; for 118, which has no
    // entry, it stops at the next higher number, 120.
    const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                     [](const Entry& e, int n) { return e.id < n; });
    // lower_bound returns a place, not a match, so both tests are needed. A number above the last
    // entry, such as 5000, yields the end, which must be ruled out first because it may not be
    // dereferenced. A number that falls in a gap, or below the first entry, yields a neighbour:
    // 118 lands on 120 and -1 lands on 108, and the comparison of the numbers turns both away.
    if (it == std::end(kEntries) || it->id != id)
        return std::nullopt;
    // The text is handed out as stored, with its placeholders unfilled. formatMessage is made for
    // such patterns: the one under kSummaryMessage with 12 and 3 becomes "12 picture(s) processed
    // successfully, 3 skipped".
    return it->text;
}

// Gives read access to the whole table without copying it. The entries come in rising order of
// their numbers with no number twice, as the static_assert guarantees, so a caller may walk them
// in order or search them by halves. Like the views from find, the span stays valid for the whole
// run of the program.
std::span<const StringTable::Entry> StringTable::entries() {
    // The array converts to a span that takes its length from the array type, so the span grows
    // with the table by itself.
    return kEntries;
}

} // namespace settings
