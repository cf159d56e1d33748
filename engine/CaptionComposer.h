#pragma once
// The caption composition: a decoded picture and the caption settings in,
// the framed canvas with its mark out. The Caption & Frame processor, the
// dialog's preview and the full-screen preview all call composeCaption, so
// every preview shows what the batch writes. Pure: no files, no messages.

#include "engine/CaptionSettings.h"
#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/text/FontSpec.h"

namespace engine {

struct CaptionResult {
    /// The framed picture with its mark; empty when a canvas of that size
    /// cannot be made (frames of absurd width).
    imaging::Image canvas;
    /// True when the settings ask for a graphic mark and it could not be
    /// stamped: no graphic given, or one larger than the canvas both ways.
    bool graphicFailed = false;
};

/// Frames `picture` (24-bit) and stamps the mark of `settings`. `graphic`
/// is the decoded graphic mark, or null when its file is missing or could
/// not be read; it is ignored for a text mark.
CaptionResult composeCaption(const imaging::Image& picture, const CaptionSettings& settings,
                             const imaging::Image* graphic);

/// The picture inside its rings: W + 2(o + i) by H + 2(o + i), outer colour
/// all round, the inner ring one pixel narrower on the right, the picture at
/// (o + i, o + i). Empty when that size is not allowed.
imaging::Image frameCanvas(const imaging::Image& picture, const CaptionSettings& settings);
/// The pixels the enabled rings add on each side of the picture.
long long framesWidth(const CaptionSettings& settings);

/// The font of the text mark at `scale` times its size.
imaging::FontSpec captionFont(const CaptionSettings& settings, int scale = 1);

/// The box the text is drawn in on a canvas of `width` x `height`, and
/// whether it is right-aligned: placed by the position and margins from the
/// text's size measured at four times the font size, then widened to the
/// text's length times the face's widest character and made one line high.
struct TextBox {
    imaging::Rect box;
    imaging::TextAlign align = imaging::TextAlign::Left;
};
TextBox captionTextBox(const CaptionSettings& settings, int width, int height);

/// Draws the caption text onto the canvas (nothing for an empty text).
void stampText(imaging::Image& canvas, const CaptionSettings& settings);

/// Blends `graphic` onto the canvas at the mark's place with the settings'
/// opacity, clipped to the canvas. False, with the canvas untouched, when
/// the graphic is larger than the canvas in both directions.
bool stampGraphic(imaging::Image& canvas, const imaging::Image& graphic, const CaptionSettings& settings);

} // namespace engine
