#pragma once
// Measuring and drawing one line of text on a picture: faces found by
// fontconfig (with fallback faces for characters the chosen one lacks),
// shaped by HarfBuzz in the right direction for every script, rasterised
// anti-aliased by FreeType and blended in one colour; the background shows
// through everywhere but the glyphs. Safe to call from several threads.

#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/text/FontSpec.h"

#include <cstdint>
#include <string_view>

namespace imaging {

/// Cell heights above this are drawn at this height; a caption never needs
/// more, and glyph bitmaps grow with the square of it.
inline constexpr int kMaxTextPixelHeight = 2048;

/// The width of `text` (UTF-8, one line) in `font` and the font's cell
/// height. {0, 0} for a height below 1; width 0 when no font is installed.
TextExtent measureTextLine(std::string_view text, const FontSpec& font);

/// The measures of the face `font` resolves to. Without any installed font,
/// estimates from the cell height, so callers can still place a box.
FontMetrics fontMetrics(const FontSpec& font);

/// Draws `text` (UTF-8, one line) in `colour` (0x00BBGGRR) into a 24-bit
/// picture: top-aligned in `box`, from its left edge or ending at its right
/// edge, clipped to the box and the picture. Glyph edges are blended with
/// their coverage; other pixels stay as they are. Draws nothing when no
/// font is installed.
void drawTextLine(Image& image, const Rect& box, std::string_view text, const FontSpec& font, TextAlign align,
                  std::uint32_t colour);

} // namespace imaging
