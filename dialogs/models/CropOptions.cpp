/*
 * Carries the crop window's remembered state between the settings root and a CropOptions, and
 * turns aspect choices into ratios or box numbers. load() overlays stored values on the defaults,
 * and store() leaves out numbers the current choice does not use. Both pass their open key on to
 * OutputOptions for the shared choices. The ratio functions are static and touch no settings.
 */
#include "dialogs/models/CropOptions.h"

#include "dialogs/models/DecimalPrefix.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"

#include <cmath>

namespace dialogs {

using namespace settings::strings;

namespace {

// Characters of an aspect box the ratio is read from, and the largest
// number they hold.
constexpr std::size_t kAspectChars = 3;
constexpr int kLargestAspectNumber = 999;
constexpr double kNamedRatioTolerance = 0.005;

} // namespace

// Initialises `output`, so a reset to CropOptions() turns the suffix on, where a plain
// OutputOptions has it off.
OutputOptions CropOptions::firstRunOutput() {
    OutputOptions output;
    output.addSuffix = 1;
    output.jpegQuality = 75;
    return output;
}

// Resets every member first, so nothing from an earlier load survives and a value that is not
// stored keeps its default.
bool CropOptions::load() {
    *this = CropOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        // loadShared() is not reached on a first run, so the folder is filled in here.
        output.customFolder = settings::GetDefaultOutputFolder();
        return false;
    }
    reg.readNumber(kValueCropStyle, style);
    reg.readNumber(kValueCropAspect, aspectIndex);
    reg.readNumber(kValueCropAspectPortrait, aspectPortrait);
    reg.readNumber(kValueCropAspectCustomX, customX);
    reg.readNumber(kValueCropAspectCustomY, customY);
    reg.readNumber(kValueCropWidth, width);
    reg.readNumber(kValueCropHeight, height);
    reg.readNumber(kValueCropShowOptions, showOptions);
    reg.readNumber(kValueCropPositionX, positionX);
    reg.readNumber(kValueCropPositionY, positionY);
    reg.readNumber(kValueCropWndWidth, windowWidth);
    reg.readNumber(kValueCropWndHeight, windowHeight);
    reg.readNumber(kValueCropWndMaximized, maximized);
    // With a settings root the shared values decide, as in every dialog.
    output = OutputOptions();
    output.loadShared(reg);
    return true;
}

bool CropOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueCropShowOptions, showOptions);
    reg.writeNumber(kValueCropAspect, aspectIndex);
    reg.writeNumber(kValueCropAspectPortrait, aspectPortrait);
    // With another entry chosen, custom numbers stored earlier stay in the settings and the next
    // load() brings them back.
    if (aspectIndex == static_cast<int>(CropAspect::Custom)) {
        reg.writeNumber(kValueCropAspectCustomX, customX);
        reg.writeNumber(kValueCropAspectCustomY, customY);
    }
    if (style == 3) {
        reg.writeNumber(kValueCropWidth, width);
        reg.writeNumber(kValueCropHeight, height);
    }
    reg.writeNumber(kValueCropStyle, style);
    reg.writeNumber(kValueCropPositionX, positionX);
    reg.writeNumber(kValueCropPositionY, positionY);
    reg.writeNumber(kValueCropWndWidth, windowWidth);
    reg.writeNumber(kValueCropWndHeight, windowHeight);
    reg.writeNumber(kValueCropWndMaximized, maximized);
    output.storeShared(reg);
    return true;
}

// Custom (3) and Picture (4) have no fixed ratio, so they give nullopt just as an unknown index
// does.
std::optional<double> CropOptions::presetRatio(int aspectIndex) {
    // The product's own rounded figures, not 4/3 and 16/9.
    switch (aspectIndex) {
    case 0:
        return 1.5;
    case 1:
        return 1.333;
    case 2:
        return 1.777;
    default:
        return std::nullopt;
    }
}

std::optional<std::pair<int, int>> CropOptions::presetNumbers(int aspectIndex) {
    switch (aspectIndex) {
    case 0:
        return std::pair{3, 2};
    case 1:
        return std::pair{4, 3};
    case 2:
        return std::pair{16, 9};
    default:
        return std::nullopt;
    }
}

std::optional<double> CropOptions::customRatio(std::string_view x, std::string_view y) {
    const int nx = decimalPrefix(x, kAspectChars);
    const int ny = decimalPrefix(y, kAspectChars);
    // Text without leading digits reads as 0, so this check also catches an empty box and keeps
    // the division from a zero divisor.
    if (nx <= 0 || ny <= 0)
        return std::nullopt;
    // The cast comes before the division; 3 and 2 would otherwise give 1 instead of 1.5.
    return static_cast<double>(nx) / ny;
}

std::optional<std::pair<int, int>> CropOptions::pictureNumbers(int width, int height) {
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // The simplest fraction within half a percent, as the boxes only name
    // the ratio (a 4031 x 3023 scan shows 4 : 3, an A4 page 12 : 17); the
    // crop itself keeps the picture's exact ratio.
    const double ratio = static_cast<double>(width) / height;
    // Ratios beyond the boxes are pinned to the end of the range: 5000 x 4 is 1250 and shows 999 :
    // 1.
    if (ratio >= kLargestAspectNumber)
        return std::pair{kLargestAspectNumber, 1};
    if (ratio <= 1.0 / kLargestAspectNumber)
        return std::pair{1, kLargestAspectNumber};
    std::pair<int, int> best{1, 1};
    double bestError = std::abs(ratio - 1.0);
    // Denominators rise from 1 and the first fit wins, which keeps the numbers small and in lowest
    // terms: 3000 x 2000 stops at 3 : 2 before 6 : 4 is tried.
    for (int y = 1; y <= kLargestAspectNumber; ++y) {
        const int x = static_cast<int>(std::lround(ratio * y));
        // For a tall strip the numerator first rounds to 0: 10 x 1000 skips every y below 50 and
        // ends at 1 : 100.
        if (x < 1 || x > kLargestAspectNumber)
            continue;
        const double error = std::abs(ratio - static_cast<double>(x) / y);
        // The tolerance scales with the ratio, so wide and tall pictures are matched equally
        // closely.
        if (error <= kNamedRatioTolerance * ratio)
            return std::pair{x, y};
        if (error < bestError) {
            best = {x, y};
            bestError = error;
        }
    }
    return best;
}

} // namespace dialogs
