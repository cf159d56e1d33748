#include "dialogs/models/RenameOptions.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/models/ProvisionalNewNames.h"
#include "settings/CMyRegistry.h"

namespace dialogs {

using namespace settings::strings;

namespace {

// Characters of the counter boxes each reader looks at, as the product always has.
constexpr std::size_t kConfirmChars = 4;
constexpr std::size_t kStartChars = 8;
constexpr std::size_t kStepChars = 2;

} // namespace

bool RenameOptions::load() {
    *this = RenameOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading())
        return false;
    reg.readNumber(kValueRenameCase, caseChoice);
    reg.readNumber(kValueRenameDigits, digitsIndex);
    reg.readNumber(kValueRenameStart, start);
    reg.readNumber(kValueRenameStep, step);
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
                                     std::string_view stepText) {
    const int digits = digitsListIndex >= 0 && digitsListIndex < kDigitChoices ? digitsListIndex + 1 : 0;
    const int start = decimalPrefix(startText, kStartChars);
    const int step = decimalPrefix(stepText, kStepChars);
    RenamePreview p;
    p.accepted = provisional::buildNewNames(pictures, mask, checkedCase, digits, start, step, p.names);
    return p;
}

} // namespace dialogs
