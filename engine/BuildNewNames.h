#pragma once
// New file names for the Rename operation, built from a mask of literal text
// and the tokens [N] (the picture's title), [YMD] (local date), [HMS] (local
// time) and [C] (a zero-padded counter), and from the photo itself [TYMD]
// and [THMS] (when it was taken) and [CAM] (the camera model). The rename
// dialog calls this on every change and shows the result; the batch renames
// with RenamePicture.

#include "engine/CaptureDetails.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The case choices, numbered as the dialog's radios and the stored setting.
enum class RenameCase { Unchanged = 0, AllLower = 1, AllUpper = 2, FirstUpper = 3 };

/// The counter as the dialog's boxes hold it when the names are computed.
struct RenameCounter {
    int digits = 3;          ///< zero-padding width, 1..9 (0 when nothing is selected)
    std::string start = "1"; ///< the start box's text; the number in its first eight characters counts
    std::string step = "1";  ///< the step box's text; the number in its first two characters counts
};

/// The rule that refused a new name: the first of the name's own rules that
/// applies, unless the mask itself is refused.
enum class RenameRefusal {
    None,
    Character,        ///< holds one of [ ] / \ : > < ?
    StartsWithDot,    ///< would be a hidden file (".", ".." and ".name" included)
    ControlCharacter, ///< holds a line break, a tab or another control character
    TooLong,          ///< longer than 259 characters or 255 bytes
    BlankMask,        ///< the mask is empty or only blanks
    NoToken,          ///< several pictures and a mask without a token: one name for all
};

/// One new name per picture, in list order, why each was refused, and
/// whether the set may be used.
struct NewNames {
    std::vector<std::string> names;
    std::vector<RenameRefusal> refusals;
    bool accepted = true;
};

/// The local date and time a name takes; each picture asks anew.
using RenameClock = std::function<std::tm()>;

/// What the photos say of themselves, for the tokens taken from them and
/// the counter in capture order.
struct RenameCaptures {
    /// One per picture, in list order; a picture beyond the list's end has
    /// no date and no camera.
    std::vector<CaptureDetails> details;
    /// The counter follows the moment of capture (earliest first; equal
    /// moments, and pictures without one after the rest, in list order)
    /// instead of the list order. The names stay in list order.
    bool takenOrder = false;
};

/// True when `mask` or the counter order needs the photos' own details,
/// which are read from the files.
bool needsCaptureDetails(std::string_view mask, bool takenOrder);

/// The name shown for a picture whose new name failed a check.
std::string renameErrorName();
/// The name shown for every picture when a mask without tokens would give
/// several pictures one name.
std::string renameDuplicateName();

/// Computes the new file names (UTF-8, no folder) of `pictures` (full
/// paths). A set with a name holding [ ] / \ : > < ? or a control
/// character, a name starting with a dot (a hidden file here), a name longer
/// than 259 characters or 255 bytes, a blank mask, or a token-less mask
/// over several pictures is not accepted. A name without an extension keeps
/// its trailing dot. `now` defaults to the local clock.
NewNames BuildNewNames(const std::vector<std::string>& pictures, std::string_view mask, RenameCase caseChoice,
                       const RenameCounter& counter, const RenameClock& now = {});
/// The same with the photos' own details; [TYMD], [THMS] and [CAM] are
/// replaced before the tokens of old, so a title or a camera name never
/// brings one of them in.
NewNames BuildNewNames(const std::vector<std::string>& pictures, std::string_view mask, RenameCase caseChoice,
                       const RenameCounter& counter, const RenameCaptures& captures, const RenameClock& now = {});

/// The number at the start of `text`: its leading decimal digits, 0 when
/// there are none (saturating instead of overflowing).
long long leadingNumber(std::string_view text);

} // namespace engine
