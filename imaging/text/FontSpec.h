#pragma once
// What a caption asks of a font, and what the text functions answer.

#include <string>

namespace imaging {

/// A font by family name, as a user picks it: fontconfig finds the face,
/// with its substitutes ("Arial" finds a metric-compatible face) and its
/// default face when the family is not installed.
struct FontSpec {
    std::string family;   ///< UTF-8 family name
    int pixelHeight = 12; ///< character cell height (ascent + descent) in pixels
    int weight = 400;     ///< 400 normal, 700 bold (OpenType weights)
    bool italic = false;
};

/// Vertical and horizontal measures of a font at its size, in pixels.
struct FontMetrics {
    int ascent = 0;       ///< from the top of the cell to the baseline
    int lineHeight = 0;   ///< the cell height, internal leading included
    int maxCharWidth = 0; ///< the widest advance of the face
};

/// The size of a line of text in pixels.
struct TextExtent {
    int width = 0;
    int height = 0;
};

enum class TextAlign { Left, Right };

} // namespace imaging
