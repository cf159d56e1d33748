#pragma once
// The Caption & Frame dialog's live preview: the corner of the picture
// where the mark goes, at actual pixels, framed and marked by the batch's
// own composition. The picture is given once; the cut-out is taken again
// only when the display box or the mark's position changes, so a redraw
// after a control change composes a box-sized canvas, whatever the
// picture's size.

#include "dialogs/preview/ScreenPicture.h"
#include "engine/CaptionSettings.h"
#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/resample/FitSize.h"

namespace dialogs::preview {

class CaptionPreview {
public:
    /// The colour around a canvas smaller than the display box.
    static constexpr std::uint32_t kBackground = 0xFFFFFF;

    /// The decoded picture at full size; an empty one (an unreadable file)
    /// previews as a blank picture of the box's size, so the frames and the
    /// mark still show.
    void setPicture(imaging::Image picture);
    /// The display box in pixels.
    void setBox(imaging::Size box);
    /// The mark's position (0..5); takes a new cut-out when it changes.
    void setPosition(int position);

    imaging::Size box() const { return box_; }
    /// The part of the picture that is framed and marked.
    imaging::Rect cutoutRect() const { return cutoutRect_; }

    /// The preview of `settings` (its position must be the one set): the
    /// cut-out framed and marked (the graphic, when given, for a graphic
    /// mark), then the box-sized corner of that canvas at the mark's corner,
    /// on white where the canvas is smaller than the box.
    imaging::Image render(const engine::CaptionSettings& settings, const imaging::Image* graphic) const;

private:
    void takeCutout();

    imaging::Image picture_;
    imaging::Image cutout_;
    imaging::Rect cutoutRect_;
    imaging::Size box_;
    int position_ = engine::kBottomRight;
};

/// The full-screen caption preview: `picture` framed and marked at full
/// size, as the batch writes it, then fitted to the screen and centred.
ScreenPicture captionOnScreen(const imaging::Image& picture, const engine::CaptionSettings& settings,
                              const imaging::Image* graphic, imaging::Size screen);

} // namespace dialogs::preview
