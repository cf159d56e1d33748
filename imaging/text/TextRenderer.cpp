/*
 * Measures and draws a line of text through the same steps: clamp the height, resolve the font,
 * decode, shape. Measured width and drawn width therefore agree. For drawing, each glyph is
 * rendered into its face's FreeType slot and blended into the picture at once, before the next
 * load can overwrite the slot. Positions are 26.6 fixed point with y growing downwards, while
 * FreeType's outlines and the shaper's offsets grow upwards, hence the sign changes in drawGlyph.
 */
#include "imaging/text/TextRenderer.h"

#include "imaging/pixels/ImageBuffers.h"
#include "imaging/text/FontCatalog.h"
#include "imaging/text/ShapedLine.h"

#include <algorithm>
#include <climits>
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

namespace imaging {

namespace {

using text::PlacedGlyph;
using text::SizedFace;

// Limits the height from above only; the public functions turn away heights below 1 before they
// call this.
FontSpec clamped(const FontSpec& font) {
    FontSpec f = font;
    f.pixelHeight = std::min(f.pixelHeight, kMaxTextPixelHeight);
    return f;
}

// 26.6 fixed point to whole pixels, rounding towards minus infinity.
long floorPixels(FT_Pos v) {
    // A division would round towards zero: -10 / 64 is 0, but -10 >> 6 is -1, which leaves a
    // fraction of 54/64 that is not negative.
    return static_cast<long>(v >> 6);
}

struct Blender {
    Image& image;
    // Must lie inside the image, because blend checks pixels against this rectangle alone.
    Rect clip;
    std::uint8_t colour[3];

    // Blends one anti-aliased (or 1-bit) glyph bitmap with its top-left
    // pixel at (left, top).
    void blend(const FT_Bitmap& bitmap, long left, long top) {
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        // Rendered outlines always run top row first (positive pitch).
        if ((!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) || bitmap.pitch < 0)
            return;
        // When bitmap and clip don't overlap, the start is not below the end and the loops do
        // nothing.
        const long x0 = std::max<long>(left, clip.left), x1 = std::min<long>(left + bitmap.width, clip.right);
        const long y0 = std::max<long>(top, clip.top), y1 = std::min<long>(top + bitmap.rows, clip.bottom);
        for (long y = y0; y < y1; ++y) {
            const unsigned char* src = bitmap.buffer + (y - top) * static_cast<long>(bitmap.pitch);
            std::uint8_t* dst = image.row(static_cast<int>(y)) + x0 * 3;
            for (long x = x0; x < x1; ++x, dst += 3) {
                const long bx = x - left;
                // One-bit rows store the leftmost pixel in the highest bit: bx 10 reads bit 5 of
                // byte 1. The result is scaled to 0 or 255 to match grey coverage.
                const unsigned a = mono ? ((src[bx >> 3] >> (7 - (bx & 7))) & 1u) * 255u : src[bx];
                if (a == 0)
                    continue;
                // Adding 127 rounds to nearest: 200 under colour 0 at coverage 128 gives 25527 /
                // 255 = 100. Full coverage yields the exact colour.
                for (int c = 0; c < 3; ++c)
                    dst[c] = static_cast<std::uint8_t>((dst[c] * (255u - a) + colour[c] * a + 127u) / 255u);
            }
        }
    }
};

// Loads, transforms and renders one glyph at a pen position given in 26.6
// pixels, then blends it.
void drawGlyph(Blender& blender, const PlacedGlyph& glyph, FT_Pos penX, FT_Pos baselineY) {
    SizedFace& face = *glyph.face;
    FT_Face ft = face.face();
    // Bitmap-only fonts ignore FT_LOAD_NO_BITMAP, so a bitmap can still arrive here. A glyph that
    // fails to load is skipped and the rest of the line is still drawn.
    if (FT_Load_Glyph(ft, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
        return;
    FT_GlyphSlot slot = ft->glyph;
    const FT_Pos y = baselineY - glyph.y;
    // A pen at 650 splits into pixel 10 and 10/64, and that remainder moves the outline below.
    const long ix = floorPixels(penX), iy = floorPixels(y);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (const FT_Matrix* slant = face.slant())
            FT_Outline_Transform(&slot->outline, slant);
        if (face.emboldenStrength() != 0)
            FT_Outline_EmboldenXY(&slot->outline, face.emboldenStrength(), face.emboldenStrength());
        // The fraction of a pixel goes into the outline, so glyphs sit where
        // the shaper placed them, not on whole pixels.
        FT_Outline_Translate(&slot->outline, penX - ix * 64, -(y - iy * 64));
    }
    // A glyph that is already a bitmap needs no rendering and lands on whole pixels.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    blender.blend(slot->bitmap, ix + slot->bitmap_left, iy - slot->bitmap_top);
}

} // namespace

TextExtent measureTextLine(std::string_view text, const FontSpec& font) {
    if (font.pixelHeight < 1)
        return {};
    const auto resolved = text::resolveFont(clamped(font));
    const FontMetrics metrics = fontMetrics(font);
    const text::ShapedLine line = text::shapeLine(text::decodeLine(text), *resolved);
    // Adding half a pixel rounds to nearest, so 672 (10.5 pixels) becomes 11.
    const FT_Pos width = std::min<FT_Pos>((line.advance + 32) >> 6, INT_MAX);
    return {static_cast<int>(width), metrics.lineHeight};
}

FontMetrics fontMetrics(const FontSpec& font) {
    if (font.pixelHeight < 1)
        return {};
    const FontSpec f = clamped(font);
    const auto resolved = text::resolveFont(f);
    if (SizedFace* face = resolved->primary())
        return face->metrics();
    // For a height of 20 this gives ascent 16, line height 20 and width 20.
    return {f.pixelHeight * 4 / 5, f.pixelHeight, f.pixelHeight};
}

void drawTextLine(Image& image, const Rect& box, std::string_view text, const FontSpec& font, TextAlign align,
                  std::uint32_t colour) {
    if (text.empty() || font.pixelHeight < 1 || !isValidRgb(image))
        return;
    // Intersecting with the picture bounds is what keeps the blender's row and column access in
    // range.
    const Rect clip = box.normalized().intersected(Rect{0, 0, image.width, image.height});
    if (clip.empty())
        return;
    const auto resolved = text::resolveFont(clamped(font));
    SizedFace* primary = resolved->primary();
    if (!primary)
        return;
    const text::ShapedLine line = text::shapeLine(text::decodeLine(text), *resolved);

    Blender blender{image,
                    clip,
                    {static_cast<std::uint8_t>(colour & 0xFF),
                     static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                     static_cast<std::uint8_t>((colour >> 16) & 0xFF)}};
    // Right alignment starts one line width before the edge: right 100 and advance 672 give 5728,
    // or 89.5 pixels. A line too wide for the box loses its left part to the clip.
    const FT_Pos originX = align == TextAlign::Left ? static_cast<FT_Pos>(box.left) * 64
                                                    : static_cast<FT_Pos>(box.right) * 64 - line.advance;
    // Fallback faces share this baseline, taken from the primary face's ascent.
    const FT_Pos baseline = (static_cast<FT_Pos>(box.top) + primary->metrics().ascent) * 64;
    // Glyphs wholly left or right of the clip are not rasterised; a glyph's
    // ink stays within a few cells of its pen position.
    const FT_Pos reach = static_cast<FT_Pos>(clamped(font).pixelHeight) * 4 * 64;
    for (const PlacedGlyph& glyph : line.glyphs) {
        const FT_Pos penX = originX + glyph.x;
        if (penX + reach < static_cast<FT_Pos>(clip.left) * 64 ||
            penX - reach > static_cast<FT_Pos>(clip.right) * 64)
            continue;
        drawGlyph(blender, glyph, penX, baseline);
    }
}

} // namespace imaging
