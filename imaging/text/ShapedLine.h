#pragma once
// One line of text shaped for drawing: split into runs of one direction,
// script and face (the bidirectional algorithm by FriBidi, the faces by
// coverage), each run shaped by HarfBuzz, the runs laid out left to right
// in visual order.

#include "imaging/text/FontCatalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace imaging::text {

struct PlacedGlyph {
    SizedFace* face = nullptr;
    unsigned index = 0;   ///< glyph index in the face
    FT_Pos x = 0;         ///< pen position from the line's left end, 26.6 pixels
    FT_Pos y = 0;         ///< offset above the baseline, 26.6 pixels
    unsigned cluster = 0; ///< index of the first character the glyph draws
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs; ///< left to right
    FT_Pos advance = 0;              ///< width of the line, 26.6 pixels
};

/// Decodes UTF-8 into code points; each byte of a malformed sequence
/// becomes U+FFFD. Control characters become spaces: a caption is one line.
std::u32string decodeLine(std::string_view utf8);

/// Shapes `text` with the faces of `font`. The paragraph direction follows
/// the first strong character, so an Arabic or Hebrew caption reads from
/// the right. An empty line when `font` has no face.
ShapedLine shapeLine(std::u32string_view text, ResolvedFont& font);

} // namespace imaging::text
