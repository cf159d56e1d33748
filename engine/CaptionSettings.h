#pragma once
// The options of the Caption & Frame operation, as the Caption & Frame
// dialog fills them and the batch job carries them. Defaults are the
// dialog's first-run choices.

#include <cstdint>
#include <string>

namespace engine {

/// Where the mark goes, numbered as the dialog lists them.
enum CaptionPosition : int {
    kTopLeft = 0,
    kTopCenter = 1,
    kTopRight = 2,
    kBottomLeft = 3,
    kBottomCenter = 4,
    kBottomRight = 5,
};

/// The mark kinds; any value other than text means a graphic.
inline constexpr int kMarkText = 1;
inline constexpr int kMarkGraphic = 2;

/// One coloured ring around the picture; a disabled ring has width 0.
struct FrameRing {
    int enabled = 0;
    int width = 10;           ///< pixels
    std::uint32_t colour = 0; ///< 0x00BBGGRR
};

struct CaptionSettings {
    int markEnabled = 1;
    int markKind = kMarkText;
    std::string text;               ///< UTF-8, one line
    std::string fontFace = "Arial"; ///< family name; its first 31 characters are used
    int fontSize = 22;              ///< cell height in pixels
    int fontWeight = 700;           ///< 400 normal, 700 bold
    int italic = 0;
    std::uint32_t textColour = 0x0080FF;
    std::string graphicPath;     ///< picture stamped as the graphic mark
    int opacity = 50;            ///< graphic mark, percent 0..100
    int position = kBottomRight; ///< CaptionPosition
    int marginX = 25;            ///< distance from the canvas edges, pixels
    int marginY = 25;
    FrameRing inner{0, 10, 0x000000}; ///< ring next to the picture
    FrameRing outer{0, 10, 0xC08000}; ///< ring around the inner one
};

} // namespace engine
