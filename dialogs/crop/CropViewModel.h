#pragma once
// The geometry and mouse behaviour of the crop picture view, free of widgets
// so tests drive it directly: where the picture is shown in the view, the
// crop selection in view pixels, what a press, drag and release of the left
// button do to it in each crop style, the cursor for a position, the size
// the toolbar shows and the selection's corner in picture pixels. The view
// widget only forwards mouse events and paints what this class says.
//
// Rectangles have their right and bottom edges exclusive, as the view's
// pixels are addressed; a point is inside when left <= x < right and
// top <= y < bottom. Rounding is to the nearest integer, halves away from 0.

#include "dialogs/crop/CropToolbarQuery.h"

#include <array>
#include <optional>

namespace dialogs {

struct ViewPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ViewPoint&) const = default;
};

struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(ViewPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    /// The same rectangle with left <= right and top <= bottom.
    ViewRect normalized() const;
    bool operator==(const ViewRect&) const = default;
};

/// A selection size in picture pixels, as the W and H boxes show it.
struct CropSize {
    int width = 0;
    int height = 0;
    bool operator==(const CropSize&) const = default;
};

/// The selection as parts of the displayed picture, which survive a refit.
struct SelectionFractions {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

enum class CropCursor {
    NoEntry,
    Cross,
    Move,
    ResizeHorizontal,
    ResizeVertical,
    ResizeNwSe, ///< diagonal from top-left to bottom-right
    ResizeNeSw, ///< diagonal from top-right to bottom-left
};

class CropViewModel {
public:
    /// Handle numbers: corners and edge midpoints counter-clockwise from
    /// the top-left corner.
    enum Handle {
        kTopLeft = 0,
        kLeft = 1,
        kBottomLeft = 2,
        kBottom = 3,
        kBottomRight = 4,
        kRight = 5,
        kTopRight = 6,
        kTop = 7,
    };
    static constexpr int kNoHandle = -1;
    /// Half the side of a handle's square.
    static constexpr int kHandleHalf = 5;

    /// `toolbar` must outlive the model.
    explicit CropViewModel(const CropToolbarQuery& toolbar) : toolbar_(toolbar) {}

    /// A new picture of `width` x `height` picture pixels: no selection.
    void setPicture(int width, int height);
    /// Fits the picture into a view of `width` x `height` and re-places an
    /// active selection from its fractions, so it covers the same part of
    /// the picture. A drag in progress ends.
    void fit(int width, int height);

    /// Left button pressed at `p`.
    void press(ViewPoint p);
    /// Mouse moved to `p` with the left button held; the size to show when
    /// the selection's size changed.
    std::optional<CropSize> drag(ViewPoint p);
    /// Left button released at `p`; the size to show when it changed ({0,0}
    /// after a click that cleared the selection in "Free" or "Keep aspect").
    std::optional<CropSize> release(ViewPoint p);
    /// Removes the selection and forgets that one was made (style change).
    void clearSelection();

    CropCursor cursorAt(ViewPoint p) const;

    bool hasPicture() const { return pictureWidth_ > 0 && pictureHeight_ > 0; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    int viewWidth() const { return viewWidth_; }
    int viewHeight() const { return viewHeight_; }
    /// The rectangle of the view the scaled picture occupies.
    const ViewRect& pictureArea() const { return area_; }
    int displayedWidth() const { return area_.width(); }
    int displayedHeight() const { return area_.height(); }

    /// The selection, normalised (empty when there is none).
    ViewRect selection() const { return selection_.normalized(); }
    /// True while a selection is shown (drawn and not cleared).
    bool selectionActive() const { return active_; }
    /// True once a selection has been shown since the picture was loaded
    /// or the style changed.
    bool selectionPresent() const { return present_; }
    /// The last selection shown settled (not while dragging); empty after
    /// the selection was cleared.
    const ViewRect& lastPainted() const { return lastPainted_; }
    /// A selection that "Crop" can use: present and not empty.
    bool canCrop() const { return present_ && !lastPainted_.empty(); }

    /// Button held over a drawing, move or handle drag.
    bool dragging() const { return buttonDown_ && (drawing_ || moving_ || handle_ != kNoHandle); }
    /// The handle being dragged, or kNoHandle.
    int draggedHandle() const { return buttonDown_ ? handle_ : kNoHandle; }
    /// The outside of the selection is darkened and its handles drawn.
    bool showsHighlight() const { return active_ && !dragging() && !selection().empty(); }
    /// The dashed outline is drawn over the selection.
    bool showsOutline() const { return active_ || (buttonDown_ && drawing_); }
    /// The handles of the current style (none in "Fixed size") while the
    /// selection is shown or a handle is dragged.
    std::array<std::optional<ViewRect>, 8> handleRects() const;

    /// The selection's size in picture pixels, as the W and H boxes show it.
    CropSize sizeReport() const;
    /// The selection's top-left corner in picture pixels.
    ViewPoint pictureCorner() const;
    const SelectionFractions& fractions() const { return fractions_; }

    /// Width and height fractions are cut to four decimals, then raised by
    /// 0.001 when their third decimal is 5 or more.
    static double sizeFraction(double fraction);

private:
    CropStyle style() const { return toolbar_.cropStyle(); }
    bool hasHandle(int handle) const;
    int handleAt(ViewPoint p) const;
    ViewPoint pulledOntoArea(ViewPoint p) const;
    /// The selection from the anchor to `p` in the current style.
    ViewRect drawnTo(ViewPoint p) const;
    void resizeBy(int dx, int dy);
    void resizeKeepingAspect(int dy);
    void pushInside(ViewRect& r) const;
    /// A settled selection is shown: remember it and its fractions.
    void settle();
    void clearActive();
    void endGesture();
    std::optional<CropSize> releaseFixedSize(ViewPoint p);
    void placeFixedSize(ViewPoint p);

    const CropToolbarQuery& toolbar_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    ViewRect area_;

    ViewRect selection_; ///< two corners as the mouse made them
    ViewRect lastPainted_;
    SelectionFractions fractions_;
    bool present_ = false;
    bool active_ = false;

    // The gesture in progress.
    bool buttonDown_ = false;
    bool ignoring_ = false;
    bool drawing_ = false;
    bool moving_ = false;
    bool changed_ = false;
    int handle_ = kNoHandle;
    ViewPoint anchor_;
    ViewPoint pressPoint_;
    ViewPoint lastPoint_;
};

} // namespace dialogs
