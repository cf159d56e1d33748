/*
 * Moves the rename choices between the settings root, the dialog's controls and the engine's name
 * builder. load() and store() use the same five value names, so a change to one needs the same
 * change in the other. confirm() updates four of the fields in memory and leaves orderTaken to its
 * caller. The preview does not look at the stored fields: it works from the control values passed
 * to it.
 */
#include "dialogs/models/RenameOptions.h"

#include "dialogs/models/DecimalPrefix.h"
#include "engine/BuildNewNames.h"
#include "settings/CMyRegistry.h"

namespace dialogs {

using namespace settings::strings;

namespace {

// Characters of the counter boxes that OK reads, as the product always has.
constexpr std::size_t kConfirmChars = 4;

engine::RenameCase caseOf(int control) {
    switch (control) {
    case kCaseLower:
        return engine::RenameCase::AllLower;
    case kCaseUpper:
        return engine::RenameCase::AllUpper;
    case kCaseFirstUpper:
        return engine::RenameCase::FirstUpper;
    // Any other number gives no case change, kCaseUnchanged and the 0 of a choice never made
    // included.
    default:
        return engine::RenameCase::Unchanged;
    }
}

} // namespace

// The reset comes first so that a repeated call does not keep earlier values when the root cannot
// be opened.
bool RenameOptions::load() {
    *this = RenameOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading())
        return false;
    reg.readNumber(kValueRenameCase, caseChoice);
    reg.readNumber(kValueRenameDigits, digitsIndex);
    reg.readNumber(kValueRenameStart, start);
    reg.readNumber(kValueRenameStep, step);
    reg.readNumber(kValueRenameOrderTaken, orderTaken);
    return true;
}

bool RenameOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueRenameCase, caseChoice);
    reg.writeNumber(kValueRenameDigits, digitsIndex);
    reg.writeNumber(kValueRenameStart, start);
    reg.writeNumber(kValueRenameStep, step);
    reg.writeNumber(kValueRenameOrderTaken, orderTaken);
    return true;
}

void RenameOptions::confirm(int checkedCase, int digitsListIndex, std::string_view startText,
                            std::string_view stepText) {
    caseChoice = checkedCase;
    digitsIndex = digitsListIndex;
    start = decimalPrefix(startText, kConfirmChars);
    step = decimalPrefix(stepText, kConfirmChars);
}

RenamePreview RenamePreview::compute(const std::vector<std::string>& pictures, std::string_view mask,
                                     int checkedCase, int digitsListIndex, std::string_view startText,
                                     std::string_view stepText, const engine::RenameCaptures* captures) {
    engine::RenameCounter counter;
    // The list index is one less than the digit count: index 2 gives 3 digits. An index outside 0
    // to 8, such as -1 for no selection, gives 0.
    counter.digits = digitsListIndex >= 0 && digitsListIndex < kDigitChoices ? digitsListIndex + 1 : 0;
    counter.start = std::string(startText);
    counter.step = std::string(stepText);
    engine::NewNames names = engine::BuildNewNames(pictures, mask, caseOf(checkedCase), counter,
                                                   captures ? *captures : engine::RenameCaptures{});
    return {std::move(names.names), names.accepted};
}

} // namespace dialogs
