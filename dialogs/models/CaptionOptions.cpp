/*
 * Carries the caption dialog's choices between the settings store and an engine job. load() starts
 * from the defaults, reads the stored values and brings those with a range into it, so store()
 * writes the members as they are. captionSettings() turns list positions into engine values, and
 * applyTo() puts these and the output options into a job. The static step functions work out a
 * margin or an opacity after a press of an arrow, without touching the object.
 */
#include "dialogs/models/CaptionOptions.h"

#include "engine/BatchJob.h"
#include "platform/folders/UserFolders.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"

#include <algorithm>
#include <filesystem>

namespace dialogs {

using namespace settings::strings;

namespace {

// Characters the text readers hold, terminator included.
constexpr std::size_t kTextCapacity = 1000;
constexpr std::size_t kFontCapacity = 100;

bool isCentred(int position) {
    return position == engine::kTopCenter || position == engine::kBottomCenter;
}
bool isRight(int position) {
    return position == engine::kTopRight || position == engine::kBottomRight;
}
// Takes every code from kBottomLeft up as a bottom one, so the bottom positions have to stay last
// in the engine's numbering.
bool isBottom(int position) {
    return position >= engine::kBottomLeft;
}

int clampBox(int v) {
    return std::clamp(v, 0, kCaptionBoxMaximum);
}

// A stored number within [low, high], or the default.
int inRange(int value, int low, int high, int fallback) {
    return value >= low && value <= high ? value : fallback;
}

// Any non-zero flag becomes 1 and the width is limited to 0 to kCaptionBoxMaximum. The colour is
// masked later, in load().
void readRing(const settings::CMyRegistry& reg, StringId enabled, StringId width, StringId colour,
              engine::FrameRing& ring) {
    reg.readNumber(enabled, ring.enabled);
    reg.readNumber(width, ring.width);
    reg.readNumber(colour, ring.colour);
    ring.enabled = ring.enabled != 0 ? 1 : 0;
    ring.width = clampBox(ring.width);
}

void writeRing(settings::CMyRegistry& reg, StringId enabled, StringId width, StringId colour,
               const engine::FrameRing& ring) {
    reg.writeNumber(enabled, ring.enabled);
    reg.writeNumber(width, ring.width);
    reg.writeNumber(colour, ring.colour);
}

} // namespace

// False means the settings could not be opened for reading: the object then holds the defaults,
// with the default output folder and addSuffix set to 1.
bool CaptionOptions::load() {
    *this = CaptionOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        output.addSuffix = 1;
        return false;
    }
    // A stored root without a style has always meant "Normal".
    styleIndex = kCaptionNormal;
    reg.readNumber(kValueCaptionCheckMark, markEnabled);
    reg.readNumber(kValueCaptionMark, markKind);
    text = reg.readText(kValueCaptionText, kTextCapacity);
    fontFace = reg.readText(kValueCaptionFont, kFontCapacity);
    reg.readNumber(kValueCaptionFontSize, sizeIndex);
    reg.readNumber(kValueCaptionFontStyle, styleIndex);
    reg.readNumber(kValueCaptionFontColor, textColour);
    graphicPath = reg.readText(kValueCaptionGraphPath, settings::CMyRegistry::kPathCapacity);
    reg.readNumber(kValueTransparency, opacity);
    reg.readNumber(kValueCaptionTextPosition, position);
    reg.readNumber(kValueCaptionXPos, marginX);
    reg.readNumber(kValueCaptionYPos, marginY);
    readRing(reg, kValueCaptionCheckInner, kValueCaptionIFrameWidth, kValueCaptionIFrameColor, inner);
    readRing(reg, kValueCaptionCheckOuter, kValueCaptionOFrameWidth, kValueCaptionOFrameColor, outer);
    output.loadShared(reg);

    // Choices out of range go back to their default, while amounts go to the nearest limit: a
    // sizeIndex of -1 becomes kDefaultSizeIndex, an opacity of 150 becomes 100.
    markEnabled = markEnabled != 0 ? 1 : 0;
    markKind = markKind == kCaptionMarkText ? kCaptionMarkText : kCaptionMarkGraphic;
    if (text.empty())
        text = sampleText();
    if (fontFace.empty())
        fontFace = kDefaultFont;
    sizeIndex = inRange(sizeIndex, 0, static_cast<int>(kCaptionFontSizes.size()) - 1, kDefaultSizeIndex);
    styleIndex = inRange(styleIndex, kCaptionNormal, kCaptionItalic, kCaptionNormal);
    textColour &= 0xFFFFFF;
    inner.colour &= 0xFFFFFF;
    outer.colour &= 0xFFFFFF;
    opacity = std::clamp(opacity, 0, 100);
    position = inRange(position, engine::kTopLeft, engine::kBottomRight, engine::kBottomRight);
    marginX = clampBox(marginX);
    marginY = clampBox(marginY);
    // With an error code exists() reports a failure without throwing; a path that cannot be
    // checked counts as missing and is cleared.
    std::error_code ec;
    if (!graphicPath.empty() && !std::filesystem::exists(graphicPath, ec))
        graphicPath.clear();
    return true;
}

bool CaptionOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueCaptionCheckMark, markEnabled);
    reg.writeNumber(kValueCaptionMark, markKind);
    reg.writeText(kValueCaptionText, text);
    reg.writeText(kValueCaptionFont, fontFace);
    reg.writeNumber(kValueCaptionFontSize, sizeIndex);
    reg.writeNumber(kValueCaptionFontStyle, styleIndex);
    reg.writeNumber(kValueCaptionFontColor, textColour);
    reg.writeText(kValueCaptionGraphPath, graphicPath);
    reg.writeNumber(kValueTransparency, opacity);
    reg.writeNumber(kValueCaptionTextPosition, position);
    reg.writeNumber(kValueCaptionXPos, marginX);
    reg.writeNumber(kValueCaptionYPos, marginY);
    writeRing(reg, kValueCaptionCheckInner, kValueCaptionIFrameWidth, kValueCaptionIFrameColor, inner);
    writeRing(reg, kValueCaptionCheckOuter, kValueCaptionOFrameWidth, kValueCaptionOFrameColor, outer);
    output.storeShared(reg);
    return true;
}

void CaptionOptions::applyTo(engine::BatchJob& job) const {
    job.caption = captionSettings();
    output.applyTo(job, false);
}

engine::CaptionSettings CaptionOptions::captionSettings() const {
    engine::CaptionSettings s;
    s.markEnabled = markEnabled;
    s.markKind = markKind;
    s.text = text;
    s.fontFace = fontFace;
    s.fontSize = fontSize();
    // One index holds the style, so bold and italic exclude each other; 700 and 400 are the usual
    // weights for bold and normal.
    s.fontWeight = styleIndex == kCaptionBold ? 700 : 400;
    s.italic = styleIndex == kCaptionItalic ? 1 : 0;
    s.textColour = textColour;
    s.graphicPath = graphicPath;
    s.opacity = opacity;
    s.position = position;
    s.marginX = marginX;
    s.marginY = marginY;
    s.inner = inner;
    s.outer = outer;
    return s;
}

// Tries the graphic's own folder, then the pictures folder, and ends with the profile folder,
// which is returned unchecked. ec only selects the is_directory() that reports errors without
// throwing; an error counts as no folder.
std::string CaptionOptions::graphicChooserFolder() const {
    std::error_code ec;
    if (!graphicPath.empty()) {
        const std::filesystem::path folder = std::filesystem::path(graphicPath).parent_path();
        if (!folder.empty() && std::filesystem::is_directory(folder, ec))
            return folder.string();
    }
    const std::string pictures = platform::picturesFolder();
    if (std::filesystem::is_directory(pictures, ec))
        return pictures;
    return platform::profileFolder();
}

std::string CaptionOptions::sampleText() {
    return settings::LoadLocalizedString(kCaptionSampleText);
}

int CaptionOptions::fontSize() const {
    // A negative index would turn into a huge one in the cast below, so the default replaces it
    // first.
    const int i = inRange(sizeIndex, 0, static_cast<int>(kCaptionFontSizes.size()) - 1, kDefaultSizeIndex);
    return kCaptionFontSizes[static_cast<std::size_t>(i)];
}

bool CaptionOptions::marginXEnabled() const {
    return markEnabled != 0 && !isCentred(position);
}

// The typed number is the reverse of opacity: 30 gives 70, and 130 is limited to 100 and gives 0.
void CaptionOptions::setTransparency(int typed) {
    opacity = 100 - std::clamp(typed, 0, 100);
}

int CaptionOptions::stepMarginX(int position, int marginX, SpinArrow arrow) {
    if (isCentred(position) || (arrow != SpinArrow::Left && arrow != SpinArrow::Right))
        return marginX;
    // Towards the mark's own edge the margin shrinks.
    const bool towardsEdge = (arrow == SpinArrow::Left) != isRight(position);
    // For a mark on the right, Left gives true != true, so the margin grows and the mark moves
    // left; Right shrinks the margin, but not below 0.
    return clampBox(marginX + (towardsEdge ? -kCaptionSpinStep : kCaptionSpinStep));
}

int CaptionOptions::stepMarginY(int position, int marginY, SpinArrow arrow) {
    if (arrow != SpinArrow::Up && arrow != SpinArrow::Down)
        return marginY;
    // Up shrinks the margin of a top mark and grows that of a bottom one, so the mark follows the
    // arrow.
    const bool towardsEdge = (arrow == SpinArrow::Up) != isBottom(position);
    return clampBox(marginY + (towardsEdge ? -kCaptionSpinStep : kCaptionSpinStep));
}

// Up lowers the opacity, which raises the transparency that setTransparency() takes; at opacity 0
// it has no further effect.
int CaptionOptions::stepOpacity(int opacity, SpinArrow arrow) {
    if (arrow != SpinArrow::Up && arrow != SpinArrow::Down)
        return opacity;
    return std::clamp(opacity + (arrow == SpinArrow::Up ? -kCaptionSpinStep : kCaptionSpinStep), 0, 100);
}

} // namespace dialogs
