#pragma once
// Fitting a picture into a box for views and thumbnails: smaller pictures
// keep their size, larger ones shrink by the larger of the two ratios.

namespace imaging {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

/// How the fitted side and the centring offsets are made whole.
enum class FitRounding {
    Truncate, ///< drop the fraction (picture views)
    HalfUp,   ///< add 0.5, then drop the fraction (upload thumbnails)
};

/// The size at which a `picture` is shown in a `box`. A picture smaller
/// than the box in both directions keeps its size; otherwise, with
/// rw = width / box width and rh = height / box height, rw > rh gives
/// (box width, height / rw), rw < rh gives (width / rh, box height), equal
/// ratios give the box. A side never shrinks below 1 pixel. An empty box or
/// picture gives 0 x 0.
Size fitSize(Size box, Size picture, FitRounding rounding = FitRounding::Truncate);

/// The top-left corner that centres `picture` in `box`: half the free space
/// on each side, 0 where the picture fills the box (or is larger).
Point centreInBox(Size box, Size picture, FitRounding rounding = FitRounding::Truncate);

} // namespace imaging
