#pragma once
// What the Rename dialog holds: the case choice, the counter's digits, start
// and step, read from the settings root when the dialog opens and written
// back on OK; and the list of new names the dialog shows and hands to a
// Rename job, computed from the mask and the controls as they stand.

#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct RenameCaptures;
}

namespace dialogs {

/// The case radios by their control numbers, which is how the choice is stored.
enum RenameCaseControl : int {
    kCaseUnchanged = 247,
    kCaseLower = 252,
    kCaseUpper = 248,
    kCaseFirstUpper = 343,
};

/// The tokens the mask buttons append.
inline constexpr std::string_view kTokenName = "[N]";
inline constexpr std::string_view kTokenDate = "[YMD]";
inline constexpr std::string_view kTokenTime = "[HMS]";
inline constexpr std::string_view kTokenCounter = "[C]";

/// Entries of the digits list: "1" to "9".
inline constexpr int kDigitChoices = 9;

struct RenameOptions {
    int caseChoice = 0;  ///< control number of the case radio last confirmed; 0 before any
    int digitsIndex = 2; ///< index into the digits list, -1 for none
    int start = 1;
    int step = 1;
    int orderTaken = 0; ///< 1: the counter follows the moment each photo was taken ("RenameOrderTaken")

    /// Reads the stored choices. Without a settings root (a first run)
    /// returns false and leaves case 0, three digits, start 1, step 1, the
    /// counter in name order.
    bool load();
    /// Writes the five values; false when the settings root could not be
    /// opened for writing (nothing is written then).
    bool store() const;

    /// Takes the choices as "Rename" reads them from its controls: start and
    /// step from the first four characters of their boxes.
    void confirm(int checkedCase, int digitsListIndex, std::string_view startText, std::string_view stepText);
};

/// The new names for a set of pictures, computed from the mask and the
/// controls of the rename dialog as they stand.
struct RenamePreview {
    std::vector<std::string> names; ///< one per picture, in list order
    bool accepted = false;          ///< false: the set cannot be confirmed

    /// `checkedCase` is the control number of the checked case radio,
    /// `digitsListIndex` the digits list's selection (-1 for none), the
    /// texts those of the start and step boxes (the engine reads their
    /// first eight and two characters). `captures` holds what the photos
    /// say of themselves, for the tokens taken from them and the counter in
    /// capture order; without it those tokens are empty.
    static RenamePreview compute(const std::vector<std::string>& pictures, std::string_view mask,
                                 int checkedCase, int digitsListIndex, std::string_view startText,
                                 std::string_view stepText, const engine::RenameCaptures* captures = nullptr);
};

} // namespace dialogs
