/*
 * Builds the font list from what fontconfig reports and finds the entry to select in it. The names
 * are copied out of fontconfig's objects, then sorted and stripped of repeats; the search relies
 * on that order when several families share a prefix. Owning pointers release the fontconfig
 * objects on every return path.
 */
#include "dialogs/models/FontFamilies.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace dialogs {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        // Comparing as unsigned puts non-ASCII bytes after the ASCII letters even where char is
        // signed.
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Byte order as the last resort makes only identical names equivalent. "Arial", "arial",
    // "Arial" therefore sort with both "Arial" entries side by side, which std::unique needs to
    // drop the repeat.
    return a < b;
}

bool startsIgnoringCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

} // namespace

std::vector<std::string> installedFontFamilies() {
    std::vector<std::string> names;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects)
        return names;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts)
        return names;
    for (int f = 0; f < fonts->nfont; ++f) {
        FcChar8* family = nullptr;
        // The string belongs to the pattern, so it is copied while the font set is still alive; n
        // walks the several names one font may carry.
        for (int n = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            names.emplace_back(reinterpret_cast<const char*>(family));
    }
    return sortedFamilies(std::move(names));
}

std::vector<std::string> sortedFamilies(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int fontIndexFor(const std::vector<std::string>& families, const std::string& stored,
                 const std::string& substitute) {
    if (families.empty())
        return -1;
    // A shorter name sorts before its extensions, so "Arial" finds "Arial" ahead of "Arial Black".
    // An empty stored name matches the first entry.
    for (std::size_t i = 0; i < families.size(); ++i)
        if (startsIgnoringCase(families[i], stored))
            return static_cast<int>(i);
    for (std::size_t i = 0; i < families.size(); ++i)
        if (families[i] == substitute)
            return static_cast<int>(i);
    return 0;
}

} // namespace dialogs
