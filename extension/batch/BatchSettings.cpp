/*
 * Checks the size, caption, crop and strip requests of a command line and folds them into the job,
 * which it can also list as text. finishSettings picks the check by operation and stops at the
 * first conflict, so it must run after every option has been stored. A percentage cannot become a
 * box there, as the box depends on the picture: finishSettings leaves the custom sides at zero,
 * and setPercentBox fills them in from one picture's width and height. settingsListing changes
 * nothing and reads both the job and the requests kept beside it.
 */
#include "extension/batch/BatchSettings.h"

#include "engine/CaptionSettings.h"
#include "extension/batch/BatchOptions.h"
#include "imaging/Limits.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace extension::batch {

namespace {

using engine::OperationKind;

// The resizeType value that goes with a size held in customWidth and customHeight.
constexpr int kCustomPreset = 5;

// Conflicts are refused first, so the chain after them meets a single way of giving a size; the
// one pair left is --preset custom with a side, which the side branch takes. A preset other than
// custom, or no size request, leaves the job's fields as they came.
bool finishResize(BatchSettings& s, std::string& error) {
    engine::BatchJob& job = s.job;
    const SizeRequest& size = s.size;
    const bool side = size.width || size.height;
    // The optionals are tested for being given, not for their value, so a 0 would count as given
    // too.
    if (size.percent && (side || size.longEdge || size.preset)) {
        error = "--percent cannot be combined with --width, --height, --long-edge or --preset";
        return false;
    }
    if (size.longEdge && (side || size.preset)) {
        error = "--long-edge cannot be combined with --width, --height or --preset";
        return false;
    }
    // The custom preset is recognised by the number already in resizeType, so --preset must have
    // reached the job before this test.
    if (size.preset && side && job.resizeType != kCustomPreset) {
        error = "--width and --height give a custom size; leave out --preset or use --preset custom";
        return false;
    }
    if (size.percent) {
        // The box is set for each picture from its own size.
        job.resizeType = kCustomPreset;
        job.keepAspect = 1;
        // Placeholders until setPercentBox runs, which never writes less than 1.
        job.customWidth = job.customHeight = 0;
    } else if (size.longEdge) {
        job.resizeType = kCustomPreset;
        job.keepAspect = 1;
        // --long-edge 1600 gives a 1600 x 1600 box; with the proportions kept, a 4000 x 3000
        // picture fits it as 1600 x 1200.
        job.customWidth = job.customHeight = *size.longEdge;
    } else if (side) {
        job.resizeType = kCustomPreset;
        // One side alone is enough only when the proportions decide the other. Unlike the branches
        // above, this one does not switch keepAspect on, so a job with it off is refused rather
        // than overruled.
        if (!(size.width && size.height) && !job.keepAspect) {
            error = std::string(size.width ? "--width" : "--height") +
                    " alone needs --keep-aspect on; give both --width and --height to stretch";
            return false;
        }
        // The side left out may be anything the proportions ask for: the
        // box fits the side given.
        job.customWidth = size.width.value_or(imaging::kMaxDimension);
        // --width 800 alone gives a box 800 wide and kMaxDimension high, so the width is what
        // limits the picture.
        job.customHeight = size.height.value_or(imaging::kMaxDimension);
    } else if (size.preset && job.resizeType == kCustomPreset) {
        // Reached only with neither side given; a custom size already in the job does not stand in
        // for them.
        error = "--preset custom needs --width, --height or both";
        return false;
    }
    return true;
}

// An explicit --mark wins: markEnabled and markKind then stay as they are, and --text and
// --graphic may both be present. Without it, the one option given switches the mark on and sets
// its kind.
bool finishCaption(BatchSettings& s, std::string& error) {
    engine::CaptionSettings& c = s.job.caption;
    if (!s.caption.mark) {
        if (s.caption.text && s.caption.graphic) {
            error = "--text and --graphic both given; choose the mark with --mark text or --mark graphic";
            return false;
        }
        if (s.caption.text || s.caption.graphic) {
            c.markEnabled = 1;
            c.markKind = s.caption.text ? engine::kMarkText : engine::kMarkGraphic;
        }
    }
    // Tested on the finished job, so a graphic mark that came from --mark or was already set needs
    // its path as well. A mark that is off needs none.
    if (c.markEnabled && c.markKind != engine::kMarkText && c.graphicPath.empty()) {
        error = "a graphic mark needs --graphic PATH";
        return false;
    }
    return true;
}

std::string operationName(OperationKind kind) {
    return std::string(operationInfo(kind).name);
}

} // namespace

bool finishSettings(BatchSettings& s, std::string& error) {
    switch (s.job.operation) {
    case OperationKind::Resize:
        return finishResize(s, error);
    case OperationKind::CaptionFrame:
        return finishCaption(s, error);
    case OperationKind::Crop:
        // --print-settings stops before any picture is cropped, so the listing works without a
        // rectangle.
        if (!s.cropRect && !s.flags.printSettings) {
            error = "crop needs --rect X,Y,W,H";
            return false;
        }
        return true;
    case OperationKind::Strip:
        // The level is all that strip has to go by, so 0 is refused here, while other operations
        // pass with it.
        if (s.job.stripLevel == 0) {
            error = "strip needs --strip location, personal or all";
            return false;
        }
        return true;
    default:
        return true;
    }
}

// The sides are scaled separately, in double, so side times percent cannot overflow an int. Halves
// round up: 333 x 250 at 50 percent gives 166.5 and 125, hence a 167 x 125 box.
void setPercentBox(engine::BatchJob& job, int percent, int width, int height) {
    const auto scaled = [percent](int side) {
        const long long v = std::llround(static_cast<double>(side) * percent / 100.0);
        // Clamped while still a long long, so the cast to int always fits. At 10 percent a side of
        // 2 gives 0.2, which rounds to 0 and is raised to 1.
        return static_cast<int>(std::clamp<long long>(v, 1, imaging::kMaxDimension));
    };
    job.customWidth = scaled(width);
    job.customHeight = scaled(height);
}

std::string settingsListing(const BatchSettings& s) {
    const engine::BatchJob& j = s.job;
    std::ostringstream out;
    const auto line = [&out](const char* name, const auto& value) { out << name << '=' << value << '\n'; };
    line("operation", operationName(j.operation));
    const OperationKind op = j.operation;
    if (op != OperationKind::Rename) {
        line("jpegQuality", j.jpegQuality);
        line("jpegQualityFromSource", j.jpegQualityFromSource);
        line("stripLevel", j.stripLevel);
        line("sameAsSource", j.sameAsSource);
        line("customFolder", j.customFolder);
        // Crop has a suffix switch of its own, so the listing shows that field in place of
        // addSuffix.
        if (op == OperationKind::Crop)
            line("cropAddSuffix", j.cropAddSuffix);
        else
            line("addSuffix", j.addSuffix);
        line("useTrash", j.useTrash);
        line("keepFileTimes", j.keepFileTimes);
    }
    if (op == OperationKind::Resize || op == OperationKind::Convert) {
        line("maxFileSizeOn", j.maxFileSizeOn);
        line("maxFileSizeKB", j.maxFileSizeKB);
    }
    switch (op) {
    case OperationKind::Resize:
        line("resizeType", j.resizeType);
        line("customWidth", j.customWidth);
        line("customHeight", j.customHeight);
        line("keepAspect", j.keepAspect);
        line("doNotEnlarge", j.doNotEnlarge);
        // Taken from the request, since the job has no field for it; it accounts for the zero
        // customWidth and customHeight that finishResize leaves.
        if (s.size.percent)
            line("percent", *s.size.percent);
        break;
    case OperationKind::Rotate:
        line("rotateAngle", j.rotateAngle);
        line("losslessRotate", j.losslessRotate);
        break;
    case OperationKind::Convert:
        line("outputFormat", j.outputFormat);
        line("skipSameFormat", j.skipSameFormat);
        break;
    case OperationKind::Effects:
        line("effect", j.effects.effect);
        line("channelMask", j.effects.channelMask);
        line("mainColour", colourText(j.effects.mainColour));
        line("flipOption", j.effects.flipOption);
        break;
    case OperationKind::CaptionFrame: {
        const engine::CaptionSettings& c = j.caption;
        line("markEnabled", c.markEnabled);
        line("markKind", c.markKind);
        line("text", c.text);
        line("fontFace", c.fontFace);
        line("fontSize", c.fontSize);
        line("fontWeight", c.fontWeight);
        line("italic", c.italic);
        line("textColour", colourText(c.textColour));
        line("graphicPath", c.graphicPath);
        line("opacity", c.opacity);
        line("position", c.position);
        line("marginX", c.marginX);
        line("marginY", c.marginY);
        line("innerEnabled", c.inner.enabled);
        line("innerWidth", c.inner.width);
        line("innerColour", colourText(c.inner.colour));
        line("outerEnabled", c.outer.enabled);
        line("outerWidth", c.outer.width);
        line("outerColour", colourText(c.outer.colour));
        break;
    }
    case OperationKind::Crop:
        line("cropEnabled", j.cropEnabled);
        line("cropX", j.cropX);
        line("cropY", j.cropY);
        line("cropWidth", j.cropWidth);
        line("cropHeight", j.cropHeight);
        break;
    // Its one setting, stripLevel, is already listed among the output fields.
    case OperationKind::Strip:
        break;
    case OperationKind::Rename:
        line("mask", s.rename.mask);
        // Written as the enumerator's number, so reordering the enum would change the listing.
        line("case", static_cast<int>(s.rename.caseChoice));
        line("digits", s.rename.counter.digits);
        line("start", s.rename.counter.start);
        line("step", s.rename.counter.step);
        line("order", s.rename.takenOrder ? "taken" : "name");
        break;
    }
    return out.str();
}

} // namespace extension::batch
