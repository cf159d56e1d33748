#pragma once
// Where the crop window puts its parts for a client area: the options strip
// centred at the bottom, the toolbar centred above it (or at the bottom when
// the strip is hidden), and the picture frame with the view above both.

namespace dialogs {

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
};

struct CropWindowLayout {
    LayoutRect frame; ///< the picture frame
    LayoutRect view;  ///< the picture view inside it
    LayoutRect toolbar;
    LayoutRect stripBox; ///< the strip's group box; empty when hidden
    LayoutRect strip;    ///< the strip inside its group box; empty when hidden

    /// `toolbarBox` and `stripBox` are the boxes the toolbar and the strip
    /// are made for (the toolbar is 10 pixels lower than its box, the strip
    /// 4 pixels inside its box on each side). A box wider than the client
    /// area is narrowed to it; sides never go below 0.
    static CropWindowLayout compute(int clientWidth, int clientHeight, LayoutSize toolbarBox,
                                    LayoutSize stripBox, bool stripShown);
};

} // namespace dialogs
