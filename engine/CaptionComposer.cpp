/*
 * Builds the captioned canvas in memory: the picture is laid inside its coloured rings, then a
 * text or graphic mark is drawn over the result. composeCaption drives the steps, and an empty
 * canvas from frameCanvas ends the work before any stamping. Positions are worked out in long long
 * from the settings and the size of the framed canvas, and are clamped to int only when handed to
 * the imaging calls. The functions share no state; everything comes in through the arguments.
 */
#include "engine/CaptionComposer.h"

#include "imaging/IS40Pixels.h"
#include "imaging/Limits.h"
#include "imaging/text/TextRenderer.h"
#include "platform/registry/Utf16.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace engine {

namespace {

constexpr std::size_t kMaxFaceUnits = 31;
// The text box sits this much nearer the top or bottom edge than the margin.
constexpr int kTextEdgeOffset = 5;

// A negative width counts as zero, so a ring can never make the canvas smaller than the picture.
int ringWidth(const FrameRing& ring) {
    return ring.enabled ? std::max(ring.width, 0) : 0;
}

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Halves rounding down, also for a graphic wider than the canvas.
long long floorHalf(long long v) {
    // Plain division truncates towards zero: -5 / 2 is -2, while this gives -((5 + 1) / 2) = -3.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The face name cut to 31 UTF-16 units, never inside a character.
std::string faceName(const std::string& face) {
    std::size_t end = 0, units = 0;
    while (end < face.size()) {
        std::size_t next = end + 1;
        // Takes the UTF-8 continuation bytes (10xxxxxx) along with their lead byte, so the cut
        // falls between characters.
        while (next < face.size() && (static_cast<unsigned char>(face[next]) & 0xC0) == 0x80)
            ++next;
        // A character outside the basic plane counts as two units: after 30 units it would make
        // 32, so the name ends at 30.
        const std::size_t add = platform::utf16::length(std::string_view(face).substr(end, next - end));
        if (units + add > kMaxFaceUnits)
            break;
        units += add;
        end = next;
    }
    return face.substr(0, end);
}

bool isRight(int position) {
    return position == kTopRight || position == kBottomRight;
}
bool isCentre(int position) {
    return position == kTopCenter || position == kBottomCenter;
}
bool isBottom(int position) {
    // Relies on the bottom positions being numbered after the top ones. A value above kBottomRight
    // is neither centre nor right, so it lands bottom left.
    return position >= kBottomLeft;
}

} // namespace

long long framesWidth(const CaptionSettings& settings) {
    // Widened before adding, so two huge ring widths cannot overflow. CaptionProcessor sizes the
    // canvas for its graphic with this too, so it must agree with frameCanvas.
    return static_cast<long long>(ringWidth(settings.outer)) + ringWidth(settings.inner);
}

imaging::Image frameCanvas(const imaging::Image& picture, const CaptionSettings& settings) {
    const long long o = ringWidth(settings.outer), i = ringWidth(settings.inner);
    // A 100 x 80 picture with rings of 10 and 5 gives 130 x 110. The sums stay in long long so
    // that an absurd size reaches the check below intact.
    const long long width = picture.width + 2 * framesWidth(settings), height = picture.height + 2 * framesWidth(settings);
    if (picture.empty() || !imaging::dimensionsAllowed(width, height))
        return {};
    imaging::Image canvas = imaging::Image::rgb(static_cast<int>(width), static_cast<int>(height));
    const int w = canvas.width, h = canvas.height, oi = static_cast<int>(o), ii = static_cast<int>(i);
    // Painted from the outside in, each layer covering the middle of the one before. With the
    // inner ring off, the picture hides the whole inner rectangle.
    imaging::IS40_FillSolidRect(canvas, {0, 0, w, h}, settings.outer.colour);
    // The inner rectangle's right edge sits one pixel further in, so the
    // right side shows one more column of the outer colour than the others.
    imaging::IS40_FillSolidRect(canvas, {oi, oi, w - oi - 1, h - oi}, settings.inner.colour);
    imaging::IS40_OverlayImage(canvas, picture, oi + ii, oi + ii, 1.0);
    canvas.iccProfile = picture.iccProfile; // the frame's colours are in the picture's space too
    return canvas;
}

imaging::FontSpec captionFont(const CaptionSettings& settings, int scale) {
    imaging::FontSpec font;
    font.family = faceName(settings.fontFace);
    font.pixelHeight = clampToInt(static_cast<long long>(settings.fontSize) * scale);
    font.weight = settings.fontWeight;
    font.italic = settings.italic != 0;
    return font;
}

TextBox captionTextBox(const CaptionSettings& settings, int width, int height) {
    // This size only places the box; the drawing itself uses the font at scale 1.
    const imaging::TextExtent measured = imaging::measureTextLine(settings.text, captionFont(settings, 4));
    const long long w = measured.width / 4, h = measured.height / 4;
    const long long mx = settings.marginX, my = settings.marginY;
    const int position = settings.position;

    long long left, right, top, bottom;
    if (isCentre(position)) {
        left = (width - w) / 2; // truncating towards zero, margin x ignored
        right = width - left;
    } else if (isRight(position)) {
        left = width - mx - w;
        right = width - mx;
    } else {
        left = mx;
        right = mx + w;
    }
    if (isBottom(position)) {
        // With height 600, margin 25 and text height 20, the box runs from 560 to 580.
        top = height - my - h + kTextEdgeOffset;
        bottom = height - my + kTextEdgeOffset;
    } else {
        top = my - kTextEdgeOffset;
        bottom = my + h - kTextEdgeOffset;
    }

    // The box then takes the real line height and room for every character
    // at the face's widest advance.
    const imaging::FontMetrics metrics = imaging::fontMetrics(captionFont(settings));
    const long long n = static_cast<long long>(platform::utf16::length(settings.text));
    TextBox result;
    // Right-hand positions hold the right and bottom edges and grow left and up; the others hold
    // the left and top edges and grow right and down. With right at 575, ten characters of at most
    // 20 pixels put left at 375.
    if (isRight(position)) {
        left = right - n * metrics.maxCharWidth;
        top = bottom - metrics.lineHeight;
        result.align = imaging::TextAlign::Right;
    } else {
        right = left + n * metrics.maxCharWidth;
        bottom = top + metrics.lineHeight;
    }
    result.box = {clampToInt(left), clampToInt(top), clampToInt(right), clampToInt(bottom)};
    return result;
}

void stampText(imaging::Image& canvas, const CaptionSettings& settings) {
    if (settings.text.empty() || settings.fontSize < 1)
        return;
    // The canvas already includes the rings, so margins count from the outer edge of the frame and
    // the text may lie over it.
    const TextBox box = captionTextBox(settings, canvas.width, canvas.height);
    imaging::drawTextLine(canvas, box.box, settings.text, captionFont(settings), box.align,
                          settings.textColour);
}

bool stampGraphic(imaging::Image& canvas, const imaging::Image& graphic, const CaptionSettings& settings) {
    const long long W = canvas.width, H = canvas.height, gw = graphic.width, gh = graphic.height;
    // One side too long is accepted: an 800 x 50 graphic on a 600 x 400 canvas is stamped and
    // clipped.
    if (graphic.empty() || (H < gh && W < gw))
        return false;
    const long long mx = settings.marginX, my = settings.marginY;
    const int position = settings.position;
    // Centring ignores margin x. A graphic 800 wide on a canvas of 600 starts at -100 and loses
    // 100 pixels on each side.
    const long long x = isCentre(position) ? floorHalf(W - gw) : isRight(position) ? W - mx - gw : mx;
    const long long y = isBottom(position) ? H - my - gh : my;
    const double opacity = std::clamp(settings.opacity, 0, 100) / 100.0;
    return imaging::IS40_OverlayImage(canvas, graphic, clampToInt(x), clampToInt(y), opacity);
}

CaptionResult composeCaption(const imaging::Image& picture, const CaptionSettings& settings,
                             const imaging::Image* graphic) {
    CaptionResult result;
    result.canvas = frameCanvas(picture, settings);
    // graphicFailed stays false here, so a caller must also test the canvas for being empty.
    if (result.canvas.empty() || !settings.markEnabled)
        return result;
    // Text that draws nothing still leaves a valid framed canvas and no failure, whereas a null or
    // oversized graphic sets graphicFailed, on which the batch copies the picture unchanged.
    if (settings.markKind == kMarkText)
        stampText(result.canvas, settings);
    else
        result.graphicFailed = !graphic || !stampGraphic(result.canvas, *graphic, settings);
    return result;
}

} // namespace engine
