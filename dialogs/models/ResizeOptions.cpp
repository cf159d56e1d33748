/*
 * Carries the size choice, its flags and the output options from the settings into the dialog's
 * values, and from there back to the settings or into a resize job. Loading starts from a full
 * reset, so absent values fall back to defaults. Neither store() nor applyTo() calls validate(),
 * so a caller that wants bad custom sizes refused has to ask it first.
 */
#include "dialogs/models/ResizeOptions.h"

#include "dialogs/models/DecimalPrefix.h"
#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"

namespace dialogs {

using namespace settings::strings;

// Runs as the initialiser of the output member, so each default construction, including the reset
// in load(), looks the string up again.
OutputOptions ResizeOptions::defaultOutput() {
    OutputOptions output;
    // The dialog's starting quality is the number string 338 holds ("75").
    const int quality = decimalPrefix(settings::LoadLocalizedString(kQuality75));
    // Text without a leading number reads as 0 and leaves the built-in 75, as does anything above
    // 100.
    if (quality > 0 && quality <= 100)
        output.jpegQuality = quality;
    return output;
}

bool ResizeOptions::load() {
    *this = ResizeOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        return false;
    }
    const bool widthStored = reg.readNumber(kValueResizeCustomWidth, customWidth);
    const bool heightStored = reg.readNumber(kValueResizeCustomHeight, customHeight);
    // One stored side is enough; the other then stays 0.
    customSizeStored = widthStored || heightStored;
    reg.readNumber(kValueResizeType, resizeType);
    reg.readNumber(kValueResizeKeepAspect, keepAspect);
    reg.readNumber(kValueResizeDoNotEnlarge, doNotEnlarge);
    output.loadShared(reg);
    output.loadSizeLimit(reg, kValueResizeMaxFileSize);
    return true;
}

bool ResizeOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueResizeCustomWidth, customWidth);
    reg.writeNumber(kValueResizeCustomHeight, customHeight);
    reg.writeNumber(kValueResizeType, resizeType);
    reg.writeNumber(kValueResizeKeepAspect, keepAspect);
    reg.writeNumber(kValueResizeDoNotEnlarge, doNotEnlarge);
    output.storeShared(reg);
    output.storeSizeLimit(reg, kValueResizeMaxFileSize);
    return true;
}

void ResizeOptions::applyTo(engine::BatchJob& job) const {
    job.resizeType = resizeType;
    job.customWidth = customWidth;
    job.customHeight = customHeight;
    job.keepAspect = keepAspect;
    job.doNotEnlarge = doNotEnlarge;
    output.applyTo(job, true);
}

std::optional<StringId> ResizeOptions::validate() const {
    // Preset types ignore the custom sizes: type 3 with 0 x 0 passes, while type 5 with 800 x 0 is
    // refused.
    if (resizeType == static_cast<int>(ResizeType::Custom) && (customWidth <= 0 || customHeight <= 0))
        return kCustomDimensionsInvalid;
    return std::nullopt;
}

} // namespace dialogs
