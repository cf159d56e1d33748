#pragma once
// A rectangle in picture pixels; right and bottom are exclusive.

namespace imaging {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    /// The same rectangle with left <= right and top <= bottom.
    Rect normalized() const {
        Rect r = *this;
        if (r.right < r.left) {
            r.left = right;
            r.right = left;
        }
        if (r.bottom < r.top) {
            r.top = bottom;
            r.bottom = top;
        }
        return r;
    }
    /// The part of this rectangle inside `other` (empty when they do not meet).
    Rect intersected(const Rect& other) const {
        Rect r{left > other.left ? left : other.left, top > other.top ? top : other.top,
               right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
        if (r.empty())
            return {};
        return r;
    }
};

} // namespace imaging
