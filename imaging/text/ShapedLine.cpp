/*
 * Decodes a UTF-8 caption into code points and turns these into glyphs with pen positions. The
 * output of decodeLine goes to shapeLine, which gives each character a bidi level, a script and a
 * face, joins equal neighbours into runs, puts the runs into visual order and shapes them one
 * after another with a single pen. Run bounds and glyph clusters index the same decoded text, so
 * they survive the reordering. The glyphs point to faces that belong to the ResolvedFont, so a
 * caller must hold it while using the line.
 */
#include "imaging/text/ShapedLine.h"

#include <algorithm>
#include <fribidi.h>
#include <memory>

namespace imaging::text {

namespace {

struct BufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// One stretch of text drawn with one face, in one direction and script.
struct Run {
    // Half-open range [start, end) of code point indices into the whole line.
    std::size_t start = 0;
    std::size_t end = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    SizedFace* face = nullptr;
};

bool neutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Scripts of every character; common and inherited characters (spaces,
// digits, punctuation, marks) join the script before them, or the first one
// after them at the start of the line.
std::vector<hb_script_t> resolveScripts(std::u32string_view text) {
    // After the forward pass only a leading neutral stretch is unresolved, and the backward pass
    // fills it: in "1 a" the digit and the space become Latin. Text with no real script stays
    // common.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(text.size());
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const hb_script_t s = hb_unicode_script(unicode, text[i]);
        if (!neutralScript(s))
            last = s;
        scripts[i] = neutralScript(s) ? last : s;
    }
    hb_script_t next = HB_SCRIPT_COMMON;
    // The test comes before the decrement, so index 0 is visited and the unsigned index does not
    // wrap inside the loop.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (!neutralScript(scripts[i]))
            next = scripts[i];
        else
            scripts[i] = next;
    }
    return scripts;
}

// Characters that belong with the character before them in one face, so a
// cluster is never split between faces.
bool joinsPrevious(char32_t c) {
    const hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

std::vector<FriBidiLevel> bidiLevels(std::u32string_view text) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // The call returns the highest level plus one, so 0 means failure, while plain left-to-right
    // text gives 1. On failure the line is treated as left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
    return levels;
}

std::vector<Run> itemize(std::u32string_view text, ResolvedFont& font) {
    const std::vector<FriBidiLevel> levels = bidiLevels(text);
    const std::vector<hb_script_t> scripts = resolveScripts(text);
    std::vector<Run> runs;
    SizedFace* previous = nullptr;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Passing the previous face as the preferred one keeps spaces and digits after a fallback
        // character in that face if it has them, which avoids needless run breaks. A mark at the
        // start of the line has no previous face and is looked up normally.
        SizedFace* face = (previous && joinsPrevious(text[i])) ? previous : font.faceFor(text[i], previous);
        previous = face;
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
            runs.back().face == face) {
            runs.back().end = i + 1;
            continue;
        }
        runs.push_back(Run{i, i + 1, levels[i], scripts[i], face});
    }
    return runs;
}

// Rule L2 of the bidirectional algorithm on whole runs: from the highest
// level down to the lowest odd one, reverse every sequence at that level or
// above.
void reorderVisually(std::vector<Run>& runs) {
    if (runs.empty())
        return;
    // Without an odd level lowestOdd keeps its large start value, so the loop below does not run
    // and the order stays.
    int highest = 0, lowestOdd = 1000;
    for (const Run& r : runs) {
        highest = std::max<int>(highest, r.level);
        if (r.level % 2)
            lowestOdd = std::min<int>(lowestOdd, r.level);
    }
    // Runs A to E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 reverses B C D, giving A
    // D C B E.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

} // namespace

std::u32string decodeLine(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead. E2 82 AC has length 3 and builds 0x2, 0x82, then 0x20AC.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // The length check stops a sequence cut off by the end of the text from being read past
        // it.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            valid = false;
        // Only one byte is consumed, so decoding resumes at the next possible lead: E2 82 41 gives
        // U+FFFD, U+FFFD, then "A".
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c < 0x20 || c == 0x7F ? U' ' : c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

ShapedLine shapeLine(std::u32string_view text, ResolvedFont& font) {
    ShapedLine line;
    // The check for a primary face also guarantees that faceFor has something to fall back on, so
    // each run has a face to shape with.
    if (text.empty() || !font.primary())
        return line;
    std::vector<Run> runs = itemize(text, font);
    reorderVisually(runs);

    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    const auto* chars = reinterpret_cast<const std::uint32_t*>(text.data());
    FT_Pos pen = 0;
    for (const Run& run : runs) {
        // Clearing also resets direction, script and language, which is why they are set again for
        // each run after the text is added.
        hb_buffer_clear_contents(buffer.get());
        // The whole line goes in as context, so joining and shaping across a
        // run's ends (Arabic letters next to a space) come out right.
        hb_buffer_add_utf32(buffer.get(), chars, static_cast<int>(text.size()),
                            static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(buffer.get(), (run.level % 2) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), run.script);
        // Direction and script are already set, so this fills in just the language.
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(run.face->hbFont(), buffer.get(), nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
        for (unsigned g = 0; g < count; ++g) {
            // Offsets shift the glyph without moving the pen. HarfBuzz returns right-to-left runs
            // in visual order too, so the pen moves rightwards in both directions.
            line.glyphs.push_back(PlacedGlyph{run.face, info[g].codepoint, pen + pos[g].x_offset,
                                              pos[g].y_offset, info[g].cluster});
            // Glyphs without an advance, such as combining marks, get no bold widening, or they
            // would push the following text away. An advance of 640 with strength 32 moves the pen
            // 672, or 10.5 pixels.
            pen += pos[g].x_advance + (pos[g].x_advance != 0 ? run.face->emboldenStrength() : 0);
        }
    }
    line.advance = pen;
    return line;
}

} // namespace imaging::text
