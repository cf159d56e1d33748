/*
 * Turns a font request into an ordered list of font files and opens them as sized faces when text
 * needs them. Fontconfig supplies the order, FreeType loads and scales a face, and HarfBuzz gets a
 * font over the same face. resolveFont is the way in: it looks in a per-thread cache and otherwise
 * builds a ResolvedFont on the thread's own FreeType library. Callers then ask faceFor for a face
 * character by character, and faces stay owned by the ResolvedFont.
 */
#include "imaging/text/FontCatalog.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <list>
#include <mutex>
#include <tuple>

namespace imaging::text {

namespace {

// Enough for the family list of a caption and its fallbacks; more faces
// would only cost time to open.
constexpr std::size_t kMaxCandidates = 64;
constexpr std::size_t kMaxCachedFonts = 24;

void initFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
}

// One FreeType library per thread, shared with the fonts built on it, so it closes only when its
// last holder lets go, even if this thread-local handle is destroyed first. A failed
// initialisation is kept as null and not tried again on that thread.
std::shared_ptr<FT_LibraryRec_> threadLibrary() {
    thread_local const std::shared_ptr<FT_LibraryRec_> library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return std::shared_ptr<FT_LibraryRec_>(lib, [](FT_Library l) {
            // shared_ptr runs a custom deleter even for a null pointer, hence the test.
            if (l)
                FT_Done_FreeType(l);
        });
    }();
    return library;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The pattern fontconfig matches for `wanted`, with the configured
// substitutions (family aliases, defaults) applied.
PatternPtr requestPattern(const FontSpec& wanted) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return pattern;
    if (!wanted.family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(std::clamp(wanted.weight, 1, 1000)));
    FcPatternAddInteger(pattern.get(), FC_SLANT, wanted.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, wanted.pixelHeight);
    // Configured rules run first; the default step then fills in what is still unset. Both must
    // precede sorting or matching.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

} // namespace

struct ResolvedFont::Candidate {
    std::string file;
    int index = 0;
    // An own reference, because the pattern it was read from is destroyed after each step of the
    // constructor's loop.
    FcCharSet* charset = nullptr;
    bool embolden = false;
    bool hasSlant = false;
    FT_Matrix slant{};
    // Set before the first attempt to open, so a file that fails is not opened again; a null face
    // then means failure.
    bool tried = false;
    std::unique_ptr<SizedFace> face;

    ~Candidate() {
        face.reset();
        if (charset)
            FcCharSetDestroy(charset);
    }
};

// Takes ownership of the face. The cell request scales ascender to descender to pixelHeight, in
// 1/64 pixel (20 becomes 1280); if it fails, pixelHeight sizes the em square instead and
// cellHeight_ is left unset, which metrics() checks. The size must be set before the HarfBuzz font
// is created, since that reads its scale from the face.
SizedFace::SizedFace(FT_Face face, int pixelHeight, bool embolden, const FT_Matrix* slant) : face_(face) {
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(pixelHeight) * 64, 0, 0};
    if (FT_Request_Size(face_, &request) == 0)
        cellHeight_ = pixelHeight;
    else
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelHeight));
    hb_ = hb_ft_font_create_referenced(face_);
    // Unhinted advances: glyphs are placed at fractions of a pixel, so the
    // line keeps the face's designed spacing at every size.
    hb_ft_font_set_load_flags(hb_, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    // One twenty-fourth of the em in 1/64 pixel: a 48-pixel em is 3072 units, giving 128, or 2
    // pixels.
    if (embolden)
        embolden_ = FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24;
    if (slant) {
        slant_ = *slant;
        hasSlant_ = true;
    }
}

SizedFace::~SizedFace() {
    hb_font_destroy(hb_); // drops its reference to the face
    FT_Done_Face(face_);
}

// Adding 32 and shifting by 6 rounds 1/64 pixels to the nearest whole pixel: 934 (about 14.6)
// gives 15.
FontMetrics SizedFace::metrics() const {
    const FT_Size_Metrics& m = face_->size->metrics;
    FontMetrics out;
    if (cellHeight_ > 0) {
        // FreeType rounds the scaled ascender up and the descender down; the
        // cell keeps the height asked for, split as the design splits it.
        out.ascent = static_cast<int>((FT_MulFix(face_->ascender, m.y_scale) + 32) >> 6);
        out.lineHeight = cellHeight_;
    } else {
        out.ascent = static_cast<int>((m.ascender + 32) >> 6);
        out.lineHeight = static_cast<int>((m.ascender - m.descender + 32) >> 6);
    }
    out.maxCharWidth = static_cast<int>((m.max_advance + embolden_ + 32) >> 6);
    return out;
}

// On any early return the candidate list stays empty, so primary() and a faceFor() call without a
// preferred face return null.
ResolvedFont::ResolvedFont(const FontSpec& wanted, std::shared_ptr<FT_LibraryRec_> library)
    : library_(std::move(library)), pixelHeight_(wanted.pixelHeight) {
    initFontconfig();
    if (!library_ || pixelHeight_ <= 0)
        return;
    const PatternPtr pattern = requestPattern(wanted);
    if (!pattern)
        return;
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters beyond those before them; the order that remains
    // is the fallback order.
    const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
        FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
    if (!sorted)
        return;
    for (int i = 0; i < sorted->nfont && candidates_.size() < kMaxCandidates; ++i) {
        // Merges the request into the font's pattern, which is where the embolden and matrix
        // settings read below come from.
        const PatternPtr prepared(FcFontRenderPrepare(nullptr, pattern.get(), sorted->fonts[i]));
        if (!prepared)
            continue;
        FcChar8* file = nullptr;
        FcBool outline = FcFalse;
        if (FcPatternGetString(prepared.get(), FC_FILE, 0, &file) != FcResultMatch ||
            (FcPatternGetBool(prepared.get(), FC_OUTLINE, 0, &outline) == FcResultMatch && !outline))
            continue; // only scalable faces draw at any cell height
        auto candidate = std::make_unique<Candidate>();
        candidate->file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(prepared.get(), FC_INDEX, 0, &candidate->index);
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(prepared.get(), FC_CHARSET, 0, &charset) == FcResultMatch)
            candidate->charset = FcCharSetCopy(charset);
        FcBool embolden = FcFalse;
        FcPatternGetBool(prepared.get(), FC_EMBOLDEN, 0, &embolden);
        candidate->embolden = embolden;
        FcMatrix* matrix = nullptr;
        // An identity matrix counts as no slant. Others become 16.16 fixed point, so 0.2 is stored
        // as 13107.
        if (FcPatternGetMatrix(prepared.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
            (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1)) {
            candidate->hasSlant = true;
            candidate->slant = {
                static_cast<FT_Fixed>(matrix->xx * 65536), static_cast<FT_Fixed>(matrix->xy * 65536),
                static_cast<FT_Fixed>(matrix->yx * 65536), static_cast<FT_Fixed>(matrix->yy * 65536)};
        }
        candidates_.push_back(std::move(candidate));
    }
}

ResolvedFont::~ResolvedFont() = default;

SizedFace* ResolvedFont::open(Candidate& candidate) {
    if (!candidate.tried) {
        candidate.tried = true;
        FT_Face face = nullptr;
        if (FT_New_Face(library_.get(), candidate.file.c_str(), candidate.index, &face) == 0)
            candidate.face = std::make_unique<SizedFace>(face, pixelHeight_, candidate.embolden,
                                                         candidate.hasSlant ? &candidate.slant : nullptr);
    }
    return candidate.face.get();
}

SizedFace* ResolvedFont::primary() {
    for (auto& candidate : candidates_)
        if (SizedFace* face = open(*candidate))
            return face;
    return nullptr;
}

// Tries the preferred face, then the primary one, then the rest in order. The charset test comes
// before open() so that files without the character are not loaded, and hasGlyph confirms it on
// the real face. If none has it, the preferred face is kept, or else the primary.
SizedFace* ResolvedFont::faceFor(char32_t c, SizedFace* preferred) {
    if (preferred && preferred->hasGlyph(c))
        return preferred;
    SizedFace* first = primary();
    if (!first || first->hasGlyph(c))
        return first;
    for (auto& candidate : candidates_)
        if (candidate->charset && FcCharSetHasChar(candidate->charset, c))
            if (SizedFace* face = open(*candidate); face && face->hasGlyph(c))
                return face;
    return preferred ? preferred : first;
}

// The list runs from most to least recently used, and a hit moves its entry to the front without
// copying it. A 25th font drops the last entry, but callers still holding that font keep it alive.
// Fonts that resolved to nothing are cached too.
std::shared_ptr<ResolvedFont> resolveFont(const FontSpec& wanted) {
    using Key = std::tuple<std::string, int, int, bool>;
    thread_local std::list<std::pair<Key, std::shared_ptr<ResolvedFont>>> cache;
    const Key key{wanted.family, wanted.pixelHeight, wanted.weight, wanted.italic};
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    auto font = std::make_shared<ResolvedFont>(wanted, threadLibrary());
    cache.emplace_front(key, font);
    if (cache.size() > kMaxCachedFonts)
        cache.pop_back();
    return font;
}

// Asks for the single best match with FontSpec's defaults for everything but the family. The name
// belongs to the matched pattern, so it is copied into the returned string before that pattern is
// destroyed.
std::string resolvedFamily(const std::string& family) {
    initFontconfig();
    FontSpec wanted;
    wanted.family = family;
    const PatternPtr pattern = requestPattern(wanted);
    if (!pattern)
        return {};
    FcResult result = FcResultNoMatch;
    const PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch)
        return {};
    return reinterpret_cast<const char*>(name);
}

} // namespace imaging::text
