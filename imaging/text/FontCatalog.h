#pragma once
// The faces behind a FontSpec: fontconfig's choice for the family (with its
// substitutes and default), then the other installed faces in fontconfig's
// order, consulted by character coverage when the first lacks a glyph.
// FreeType faces and HarfBuzz fonts are cached per thread, so a preview
// that redraws on every change does not reopen font files.

#include "imaging/text/FontSpec.h"

#include <cstdint>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <memory>
#include <string>
#include <vector>

namespace imaging::text {

/// One face at one pixel size, ready to shape and render. Owned by the
/// thread's catalog; valid until the catalog drops it (see resolveFont).
class SizedFace {
public:
    SizedFace(FT_Face face, int pixelHeight, bool embolden, const FT_Matrix* slant);
    ~SizedFace();
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    FT_Face face() const { return face_; }
    hb_font_t* hbFont() const { return hb_; }
    bool hasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }
    /// Synthetic bold: the outline grows by this much (26.6) and so does
    /// each advance; 0 for a face that is bold itself.
    FT_Pos emboldenStrength() const { return embolden_; }
    /// Synthetic slant for a face without an italic, or null.
    const FT_Matrix* slant() const { return hasSlant_ ? &slant_ : nullptr; }
    FontMetrics metrics() const;

private:
    FT_Face face_;
    int cellHeight_ = 0; ///< the cell height the face was sized to; 0 for a fixed-size face
    hb_font_t* hb_ = nullptr;
    FT_Pos embolden_ = 0;
    FT_Matrix slant_{};
    bool hasSlant_ = false;
};

/// The faces fontconfig offers for one FontSpec, best first.
class ResolvedFont {
public:
    struct Candidate; // a face file fontconfig listed, opened on first use
    /// Asks fontconfig; `library` is the thread's FreeType library, kept
    /// alive for as long as the faces opened from it.
    ResolvedFont(const FontSpec& wanted, std::shared_ptr<FT_LibraryRec_> library);
    ~ResolvedFont();
    ResolvedFont(const ResolvedFont&) = delete;
    ResolvedFont& operator=(const ResolvedFont&) = delete;

    /// The face chosen for the family; null when no font is installed.
    SizedFace* primary();
    /// A face with a glyph for `c`: `preferred` when it has one, else the
    /// primary, else the first listed face whose character set holds it;
    /// the primary (which shows its missing-glyph box) when none does.
    SizedFace* faceFor(char32_t c, SizedFace* preferred);

private:
    SizedFace* open(Candidate& candidate);

    std::shared_ptr<FT_LibraryRec_> library_; // destroyed after every face
    int pixelHeight_;
    std::vector<std::unique_ptr<Candidate>> candidates_;
};

/// The resolution of `wanted` from this thread's cache, which keeps the most
/// recent few dozen. The pointer stays valid for as long as it is held.
std::shared_ptr<ResolvedFont> resolveFont(const FontSpec& wanted);

/// The family name fontconfig resolves `family` to (for example "Liberation
/// Sans" for "Arial"); empty when no font is installed.
std::string resolvedFamily(const std::string& family);

} // namespace imaging::text
