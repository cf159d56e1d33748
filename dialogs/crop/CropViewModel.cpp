/*
 * Holds the geometry of the crop selection and turns mouse gestures into changes of it. A gesture
 * runs through press(), drag() and release(); the gesture flags set by press() decide what the
 * later calls do, and endGesture() resets them. The selection lives in view pixels while it is
 * dragged, and settle() then records it as fractions of the picture's area. fit() rebuilds the
 * view rectangle from those fractions after a resize, and pictureCorner() scales them to picture
 * pixels. Returned sizes are in picture pixels, with nullopt meaning that the size boxes stay as
 * they are.
 */
#include "dialogs/crop/CropViewModel.h"

#include "imaging/resample/FitSize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dialogs {

namespace {

int roundToInt(double value) {
    return static_cast<int>(std::lround(value));
}

// The sign of `value`, with `fallback` for zero, so a side of no length still has a direction to
// grow in.
int signOr(int value, int fallback) {
    return value > 0 ? 1 : value < 0 ? -1 : fallback;
}

// Moves `edge` by `delta` within [lo, hi]. An edge stopped at the border
// takes `opposite` along by the distance it did move, so the side keeps the
// length it had before this movement.
void moveEdge(int& edge, int& opposite, int delta, int lo, int hi) {
    // With edge 10, opposite 110, delta -30 and lo 0, the edge stops at 0 after moving 10, and the
    // opposite edge goes to 100: the side is still 100 long.
    const int wanted = edge + delta;
    const int allowed = std::clamp(wanted, lo, hi);
    if (allowed != wanted)
        opposite = std::clamp(opposite + (allowed - edge), lo, hi);
    edge = allowed;
}

// The points of the handles in handle order.
std::array<ViewPoint, 8> handlePoints(const ViewRect& s) {
    const int midX = (s.left + s.right) / 2;
    const int midY = (s.top + s.bottom) / 2;
    return {{{s.left, s.top},
             {s.left, midY},
             {s.left, s.bottom},
             {midX, s.bottom},
             {s.right, s.bottom},
             {s.right, midY},
             {s.right, s.top},
             {midX, s.top}}};
}

ViewRect handleSquare(ViewPoint c) {
    constexpr int half = CropViewModel::kHandleHalf;
    return {c.x - half, c.y - half, c.x + half, c.y + half};
}

} // namespace

ViewRect ViewRect::normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

double CropViewModel::sizeFraction(double fraction) {
    // In ten-thousandths, so the decimal digits are exact; the small
    // allowance keeps 0.3 (2999.99...) from losing its last digit.
    long long units = static_cast<long long>(std::floor(fraction * 10000.0 + 1e-7));
    if ((units / 10) % 10 >= 5)
        units += 10;
    return static_cast<double>(units) / 10000.0;
}

void CropViewModel::setPicture(int width, int height) {
    pictureWidth_ = std::max(0, width);
    pictureHeight_ = std::max(0, height);
    // Clearing comes before the fit, so fractions taken from the previous picture are not applied
    // to the new one.
    clearSelection();
    fit(viewWidth_, viewHeight_);
}

// Recomputes the picture's area for a new view size and puts the active selection back from its
// fractions. A move or resize still in progress has not been settled, so it falls back to the
// selection before the gesture.
void CropViewModel::fit(int width, int height) {
    viewWidth_ = std::max(0, width);
    viewHeight_ = std::max(0, height);
    const imaging::Size view{viewWidth_, viewHeight_};
    const imaging::Size shown = imaging::fitSize(view, {pictureWidth_, pictureHeight_});
    const imaging::Point corner = imaging::centreInBox(view, shown);
    area_ = {corner.x, corner.y, corner.x + shown.width, corner.y + shown.height};

    // A refit in the middle of a drag leaves nothing half made.
    if (buttonDown_) {
        // A selection being drawn for the first time is not active yet and has no fractions to be
        // rebuilt from, so it is dropped.
        if (!active_)
            selection_ = {};
        endGesture();
    }
    if (!active_ || area_.empty())
        return;
    // The fractions stay as the user's last change left them, so refits
    // never drift the selection across the picture.
    const double dw = area_.width();
    const double dh = area_.height();
    const int left = area_.left + roundToInt(fractions_.left * dw);
    const int top = area_.top + roundToInt(fractions_.top * dh);
    ViewRect rebuilt{left, top, left + roundToInt(fractions_.width * dw),
                     top + roundToInt(fractions_.height * dh)};
    // Position and size are rounded separately and can overshoot together: fractions 0.5 and 0.5
    // of an area 101 wide give 51 + 51 = 102. The push moves the left edge back to 50.
    pushInside(rebuilt);
    // In a small view a thin selection can round to no width or height. It is then cleared, and a
    // later, larger fit does not bring it back.
    if (rebuilt.empty()) {
        clearActive();
        return;
    }
    selection_ = rebuilt;
    lastPainted_ = rebuilt;
}

// Decides what the gesture will be. In the fixed-size style it moves the selection when pressed
// inside it; otherwise the placing waits for release(). In the other styles it draws when nothing
// is active, and otherwise resizes by a handle or moves.
void CropViewModel::press(ViewPoint p) {
    endGesture();
    buttonDown_ = true;
    pressPoint_ = p;
    lastPoint_ = p;
    if (!hasPicture())
        return;
    if (style() == CropStyle::FixedSize) {
        if (!area_.contains(p))
            return;
        moving_ = active_ && selection().contains(p);
        if (active_ && !moving_)
            anchor_ = p;
        return;
    }
    if (!active_) {
        if (area_.contains(p)) {
            drawing_ = true;
            anchor_ = p;
            selection_ = {p.x, p.y, p.x, p.y};
        } else {
            // A drawing has to start on the picture; a press beside it makes drag() and release()
            // do nothing, even if the pointer enters the picture later.
            ignoring_ = true;
        }
        return;
    }
    // Handles are numbered by the side they lie on, so the edges must be in order before one is
    // looked up.
    selection_ = selection_.normalized();
    // A handle wins over the inside of the selection, as the cursor shows.
    handle_ = handleAt(p);
    moving_ = handle_ == kNoHandle && selection_.contains(p);
}

// Applies the movement since the last call and returns a size only when the selection was drawn or
// resized. Moving returns nullopt because the size stays the same.
std::optional<CropSize> CropViewModel::drag(ViewPoint p) {
    if (!buttonDown_ || ignoring_ || !hasPicture())
        return std::nullopt;
    if (drawing_) {
        // Points beside the picture are skipped while drawing; release() pulls the final one onto
        // the border.
        if (!area_.contains(p))
            return std::nullopt;
        selection_ = drawnTo(p);
        return sizeReport();
    }
    if (!active_)
        return std::nullopt;
    const int dx = p.x - lastPoint_.x;
    const int dy = p.y - lastPoint_.y;
    if (moving_) {
        // Advances even when the selection is held at the border, so it follows at once when the
        // pointer turns back.
        lastPoint_ = p;
        if (dx == 0 && dy == 0)
            return std::nullopt;
        ViewRect moved{selection_.left + dx, selection_.top + dy, selection_.right + dx,
                       selection_.bottom + dy};
        pushInside(moved);
        selection_ = moved;
        changed_ = true;
        return std::nullopt;
    }
    if (style() == CropStyle::FixedSize)
        return std::nullopt;
    // A press that hit no handle can still pick one up when the pointer passes over it. This step
    // only takes hold; resizing starts with the next movement.
    if (handle_ == kNoHandle) {
        handle_ = handleAt(p);
        lastPoint_ = p;
        return std::nullopt;
    }
    lastPoint_ = p;
    if (style() == CropStyle::KeepAspect) {
        // Only vertical movement counts in this style, as the width follows from the height.
        if (dy == 0)
            return std::nullopt;
        resizeKeepingAspect(dy);
    } else {
        if (dx == 0 && dy == 0)
            return std::nullopt;
        resizeBy(dx, dy);
    }
    changed_ = true;
    return sizeReport();
}

// Finishes the gesture. A drawn selection is settled. An active one is cleared when let go off the
// picture without a handle, settled when it changed, and cleared with a report of 0 x 0 after a
// plain click.
std::optional<CropSize> CropViewModel::release(ViewPoint p) {
    if (!buttonDown_)
        return std::nullopt;
    if (!hasPicture() || ignoring_) {
        endGesture();
        return std::nullopt;
    }
    if (style() == CropStyle::FixedSize)
        return releaseFixedSize(p);

    std::optional<CropSize> shown;
    if (drawing_) {
        selection_ = drawnTo(pulledOntoArea(p));
        settle();
        if (active_)
            shown = sizeReport();
    } else if (active_) {
        if (handle_ == kNoHandle && !area_.contains(p)) {
            // Also the end of a move: the size boxes keep their values.
            clearActive();
        } else if (changed_) {
            // Read before endGesture() resets the handle; a finished move reports no size.
            const bool resized = handle_ != kNoHandle;
            settle();
            if (active_ && resized)
                shown = sizeReport();
        } else {
            clearActive();
            shown = CropSize{0, 0};
        }
    }
    endGesture();
    return shown;
}

// A release on the press point counts as a click and clears the selection. A release elsewhere
// ends the move, and with no move under way a new selection is placed at the pointer. Off the
// picture only a move that changed something is kept.
std::optional<CropSize> CropViewModel::releaseFixedSize(ViewPoint p) {
    if (!area_.contains(p)) {
        if (moving_ && changed_)
            settle();
    } else if (moving_) {
        if (p == pressPoint_)
            clearActive();
        else
            settle();
    } else {
        placeFixedSize(p);
    }
    endGesture();
    // The W and H boxes are the user's own input in this style.
    return std::nullopt;
}

void CropViewModel::placeFixedSize(ViewPoint p) {
    const int dw = area_.width();
    const int dh = area_.height();
    // Converts picture pixels to view pixels: 1000 of a picture 4000 wide, shown 800 wide, gives
    // 200. The division is covered by the hasPicture() check in release().
    int w = roundToInt(static_cast<double>(toolbar_.fixedWidth()) / pictureWidth_ * dw);
    int h = roundToInt(static_cast<double>(toolbar_.fixedHeight()) / pictureHeight_ * dh);
    ViewRect r;
    if (w > dw && h > dh) {
        r = area_;
    } else {
        int left = p.x;
        int top = p.y;
        // The pointer marks the top left corner, and a selection that would stick out slides back.
        // With an area from 0 to 800 and width 200, a click at 700 puts the left edge at 600. A
        // side longer than the area is cut to the area's length.
        if (left + w > area_.right) {
            left = area_.right - w;
            if (left < area_.left) {
                left = area_.left;
                w = dw;
            }
        }
        if (top + h > area_.bottom) {
            top = area_.bottom - h;
            if (top < area_.top) {
                top = area_.top;
                h = dh;
            }
        }
        r = {left, top, left + w, top + h};
    }
    selection_ = r;
    settle();
}

// Goes further than clearActive(), which leaves present_ alone, and also ends any gesture under
// way.
void CropViewModel::clearSelection() {
    clearActive();
    present_ = false;
    endGesture();
}

CropCursor CropViewModel::cursorAt(ViewPoint p) const {
    // Tested first, so the part of a handle that reaches beyond the picture shows no resize
    // cursor.
    if (!area_.contains(p))
        return CropCursor::NoEntry;
    switch (handleAt(p)) {
    case kLeft:
    case kRight:
        return CropCursor::ResizeHorizontal;
    case kTop:
    case kBottom:
        return CropCursor::ResizeVertical;
    case kTopLeft:
    case kBottomRight:
        return CropCursor::ResizeNwSe;
    case kBottomLeft:
    case kTopRight:
        return CropCursor::ResizeNeSw;
    default:
        break;
    }
    if (active_ && selection().contains(p))
        return CropCursor::Move;
    return CropCursor::Cross;
}

// The result is indexed by handle number, and a handle the style does not have stays an empty
// entry.
std::array<std::optional<ViewRect>, 8> CropViewModel::handleRects() const {
    std::array<std::optional<ViewRect>, 8> rects;
    const ViewRect s = selection();
    if (!active_ || s.empty() || (!showsHighlight() && draggedHandle() == kNoHandle))
        return rects;
    const std::array<ViewPoint, 8> points = handlePoints(s);
    for (int i = 0; i < 8; ++i) {
        if (!hasHandle(i))
            continue;
        rects[static_cast<std::size_t>(i)] = handleSquare(points[static_cast<std::size_t>(i)]);
    }
    return rects;
}

bool CropViewModel::hasHandle(int handle) const {
    switch (style()) {
    case CropStyle::Free:
        return true;
    case CropStyle::KeepAspect:
        // Even numbers are the corners. A side handle would change one dimension alone and break
        // the ratio.
        return handle % 2 == 0;
    case CropStyle::FixedSize:
        return false;
    }
    return false;
}

int CropViewModel::handleAt(ViewPoint p) const {
    const ViewRect s = selection();
    if (!active_ || s.empty())
        return kNoHandle;
    const std::array<ViewPoint, 8> points = handlePoints(s);
    // Where handles overlap on a small selection the highest number wins.
    int found = kNoHandle;
    for (int i = 0; i < 8; ++i) {
        if (hasHandle(i) && handleSquare(points[static_cast<std::size_t>(i)]).contains(p))
            found = i;
    }
    return found;
}

ViewPoint CropViewModel::pulledOntoArea(ViewPoint p) const {
    return {std::clamp(p.x, area_.left, area_.right), std::clamp(p.y, area_.top, area_.bottom)};
}

ViewRect CropViewModel::drawnTo(ViewPoint p) const {
    // In the free style the rectangle may be inside out, from the anchor to the pointer; settle()
    // puts the edges in order.
    if (style() != CropStyle::KeepAspect)
        return {anchor_.x, anchor_.y, p.x, p.y};
    // The vertical distance sets the size and the horizontal one only the direction. With anchor
    // (100, 100), pointer (90, 140) and ratio 1.5, the height is 40 and the width 60, so the
    // rectangle reaches to (40, 140).
    const int height = std::abs(p.y - anchor_.y);
    const int width = roundToInt(height * toolbar_.aspectRatio());
    const int right = anchor_.x + signOr(p.x - anchor_.x, 1) * width;
    const int bottom = anchor_.y + signOr(p.y - anchor_.y, 1) * height;
    return {anchor_.x, anchor_.y, std::clamp(right, area_.left, area_.right),
            std::clamp(bottom, area_.top, area_.bottom)};
}

// A corner handle moves one edge in each direction, a side handle just one edge. Edges may pass
// each other during the drag; they are put in order when the gesture settles.
void CropViewModel::resizeBy(int dx, int dy) {
    ViewRect& s = selection_;
    const auto horizontal = [&](int& edge, int& opposite) {
        moveEdge(edge, opposite, dx, area_.left, area_.right);
    };
    const auto vertical = [&](int& edge, int& opposite) {
        moveEdge(edge, opposite, dy, area_.top, area_.bottom);
    };
    switch (handle_) {
    case kTopLeft:
        horizontal(s.left, s.right);
        vertical(s.top, s.bottom);
        break;
    case kLeft:
        horizontal(s.left, s.right);
        break;
    case kBottomLeft:
        horizontal(s.left, s.right);
        vertical(s.bottom, s.top);
        break;
    case kBottom:
        vertical(s.bottom, s.top);
        break;
    case kBottomRight:
        horizontal(s.right, s.left);
        vertical(s.bottom, s.top);
        break;
    case kRight:
        horizontal(s.right, s.left);
        break;
    case kTopRight:
        horizontal(s.right, s.left);
        vertical(s.top, s.bottom);
        break;
    case kTop:
        vertical(s.top, s.bottom);
        break;
    default:
        break;
    }
}

void CropViewModel::resizeKeepingAspect(int dy) {
    const double ratio = toolbar_.aspectRatio();
    // At ratio 1.5, moving the bottom right corner down by 10 moves the right edge by 15. On the
    // bottom left and top right corners dx is subtracted, because there the rectangle grows when
    // the two edges move in opposite directions.
    const int dx = roundToInt(ratio * dy);
    ViewRect& s = selection_;
    // The corner's two edges move; the other two stay.
    int* vEdge = nullptr;
    int* hEdge = nullptr;
    int vFixed = 0;
    int hFixed = 0;
    int vOut = 1; // the side the moving edge lies on when the rectangle is not turned inside out
    int hOut = 1;
    switch (handle_) {
    case kTopLeft:
        s.top += dy;
        s.left += dx;
        vEdge = &s.top, vFixed = s.bottom, vOut = -1;
        hEdge = &s.left, hFixed = s.right, hOut = -1;
        break;
    case kBottomLeft:
        s.bottom += dy;
        s.left -= dx;
        vEdge = &s.bottom, vFixed = s.top, vOut = 1;
        hEdge = &s.left, hFixed = s.right, hOut = -1;
        break;
    case kBottomRight:
        s.bottom += dy;
        s.right += dx;
        vEdge = &s.bottom, vFixed = s.top, vOut = 1;
        hEdge = &s.right, hFixed = s.left, hOut = 1;
        break;
    case kTopRight:
        s.top += dy;
        s.right -= dx;
        vEdge = &s.top, vFixed = s.bottom, vOut = -1;
        hEdge = &s.right, hFixed = s.left, hOut = 1;
        break;
    default:
        return;
    }
    // The vertical border is handled first, and the width is recomputed from the height that is
    // left. With top 100, left 50, ratio 1.5 and a bottom stopped at 300, the height is 200, the
    // width 300 and the right edge 350.
    if (*vEdge < area_.top || *vEdge > area_.bottom) {
        *vEdge = std::clamp(*vEdge, area_.top, area_.bottom);
        const int width = roundToInt(std::abs(*vEdge - vFixed) * ratio);
        *hEdge = hFixed + signOr(*hEdge - hFixed, hOut) * width;
    }
    // The recomputed edge may itself cross a side border, so this check comes second. If the area
    // ends at 320 in that example, the width becomes 270, the height 180 and the bottom edge 280.
    if (*hEdge < area_.left || *hEdge > area_.right) {
        *hEdge = std::clamp(*hEdge, area_.left, area_.right);
        const int height = ratio > 0 ? roundToInt(std::abs(*hEdge - hFixed) / ratio) : 0;
        *vEdge = std::clamp(vFixed + signOr(*vEdge - vFixed, vOut) * height, area_.top, area_.bottom);
    }
}

void CropViewModel::pushInside(ViewRect& r) const {
    r = r.normalized();
    // Trimming the size to the area first keeps the upper bounds of the clamps below from falling
    // under the lower ones.
    const int w = std::min(r.width(), area_.width());
    const int h = std::min(r.height(), area_.height());
    const int left = std::clamp(r.left, area_.left, area_.right - w);
    const int top = std::clamp(r.top, area_.top, area_.bottom - h);
    r = {left, top, left + w, top + h};
}

// Makes the current rectangle the active selection. The position fractions are kept exact while
// the size fractions go through sizeFraction(), so a refit can give a slightly different size than
// the one drawn.
void CropViewModel::settle() {
    selection_ = selection_.normalized();
    if (selection_.empty() || area_.empty()) {
        // A click that drew nothing leaves nothing to move or resize.
        clearActive();
        return;
    }
    active_ = true;
    present_ = true;
    lastPainted_ = selection_;
    const double dw = area_.width();
    const double dh = area_.height();
    fractions_.left = (selection_.left - area_.left) / dw;
    fractions_.top = (selection_.top - area_.top) / dh;
    fractions_.width = sizeFraction(selection_.width() / dw);
    fractions_.height = sizeFraction(selection_.height() / dh);
}

// Leaves present_ and the fractions as they are; with active_ false, fit() does not use them.
void CropViewModel::clearActive() {
    active_ = false;
    selection_ = {};
    lastPainted_ = {};
}

void CropViewModel::endGesture() {
    buttonDown_ = false;
    ignoring_ = false;
    drawing_ = false;
    moving_ = false;
    changed_ = false;
    handle_ = kNoHandle;
}

// Scales the selection to picture pixels: 200 of a 600 pixel high area over a picture 3000 high
// gives 1000. When the ratio is kept, the width is computed from that height, 1500 at ratio 1.5,
// so rounding in the view does not upset the reported ratio.
CropSize CropViewModel::sizeReport() const {
    const ViewRect s = selection();
    if (area_.empty())
        return {};
    const double dw = area_.width();
    const double dh = area_.height();
    const int height = roundToInt(s.height() / dh * pictureHeight_);
    if (style() == CropStyle::KeepAspect)
        return {roundToInt(height * toolbar_.aspectRatio()), height};
    return {roundToInt(s.width() / dw * pictureWidth_), height};
}

// Uses the settled fractions, so a drag in progress does not show here. A left edge 200 pixels
// into an area 800 wide is 0.25, which is 1000 in a picture 4000 wide.
ViewPoint CropViewModel::pictureCorner() const {
    return {roundToInt(fractions_.left * pictureWidth_), roundToInt(fractions_.top * pictureHeight_)};
}

} // namespace dialogs
