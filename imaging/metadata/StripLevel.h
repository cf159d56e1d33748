#pragma once
// How much of a picture's metadata goes when it is cleaned, as the setting
// "StripMetadata" and the command line number it. Each level takes what the
// one before takes, and more; the orientation and the colour profile always
// stay, as they decide how the picture looks.

#include <optional>
#include <string_view>

namespace imaging {

enum class StripLevel {
    None = 0,     ///< nothing removed
    Location = 1, ///< GPS in EXIF, the places named in XMP and IPTC
    Personal = 2, ///< and the camera (make, model, serial numbers, lens), owner and artist names, software
    All = 3,      ///< everything but the orientation and the colour profile, EXIF thumbnail included
};

/// The level of a stored number; nullopt outside 0..3.
constexpr std::optional<StripLevel> stripLevelFromNumber(long long n) {
    if (n < 0 || n > 3)
        return std::nullopt;
    return static_cast<StripLevel>(n);
}

/// "location", "personal", "all" as the command line names the levels ("none" for None).
constexpr std::string_view stripLevelName(StripLevel level) {
    switch (level) {
    case StripLevel::Location:
        return "location";
    case StripLevel::Personal:
        return "personal";
    case StripLevel::All:
        return "all";
    case StripLevel::None:
        break;
    }
    return "none";
}

} // namespace imaging
