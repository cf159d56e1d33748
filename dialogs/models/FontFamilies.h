#pragma once
// The font list of the Caption & Frame dialog: the family names of the
// installed fonts, sorted, each once, and the entry a stored face selects.

#include <string>
#include <vector>

namespace dialogs {

/// Every family name fontconfig lists (a font may carry several), sorted
/// with sortedFamilies.
std::vector<std::string> installedFontFamilies();

/// `names` sorted without regard to case (names equal but for case in
/// byte order), with repeated names removed.
std::vector<std::string> sortedFamilies(std::vector<std::string> names);

/// The entry a stored face selects: the first that begins with `stored`
/// (ignoring ASCII case); failing that the entry named `substitute`, the
/// family the font system draws `stored` with (an "Arial" drawn with a
/// metric-compatible face); failing that the first entry. -1 for an
/// empty list.
int fontIndexFor(const std::vector<std::string>& families, const std::string& stored,
                 const std::string& substitute);

} // namespace dialogs
