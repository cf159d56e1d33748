#pragma once
// Keeps a window inside the usable area of its screen (the screen less its
// panels and docks) at any font size and scale. Each time the window is
// shown it is moved so that its frame lies inside that area; a window too
// large for the area gets its contents put in a scroll area, with its
// button box kept below in reach, and is made as large as the area allows.
//
// WindowPlacement calls fit() whenever a window of the product is shown.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace dialogs {

class FitToScreen {
public:
    /// Fits `window` to its screen now; a window that grows while shown may
    /// call it again.
    static void fit(QWidget& window);

    /// Where a window with the frame `frame` goes on a screen whose usable
    /// area is `available`: cut to the area's size where it is larger, then
    /// moved just far enough to lie inside.
    static QRect fitted(const QRect& frame, const QRect& available);
    /// Puts the contents of `window` (its box layout's items except a
    /// trailing button box) in a scroll area, so the window can be made
    /// smaller than its contents. False when the window has no box layout.
    static bool makeScrollable(QWidget& window);

    /// The frame's sides: the window system's, once it has told them.
    static QMargins frameMargins(const QWidget& window);
    /// The outer rectangle with those sides.
    static QRect frameOf(const QWidget& window);
    /// Moves the window so that its frame, with the sides `frame`, starts
    /// at `point`.
    static void moveFrameTo(QWidget& window, QPoint point, const QMargins& frame);
};

} // namespace dialogs
