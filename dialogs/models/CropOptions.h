#pragma once
// What the crop window remembers: the toolbar's style, aspect and fixed
// size, whether the output options are shown, the window's place and the
// shared output options. Read when the window opens, written by "Crop";
// Cancel writes nothing.

#include "dialogs/models/OutputOptions.h"

#include <optional>
#include <string_view>
#include <utility>

namespace dialogs {

/// Entries of the aspect list, numbered as they are stored; the picture's
/// own ratio came later and follows "Custom aspect".
enum class CropAspect { Ratio3x2 = 0, Ratio4x3 = 1, Ratio16x9 = 2, Custom = 3, Picture = 4 };

struct CropOptions {
    int style = 1;       ///< 1 "Free", 2 "Keep aspect", 3 "Fixed size"
    int aspectIndex = 0; ///< CropAspect
    /// 1: the chosen ratio turned upright, height to width (3:2 is cut as 2:3).
    int aspectPortrait = 0;
    int customX = 3;
    int customY = 2;
    int width = 200; ///< the fixed size in picture pixels
    int height = 200;
    int showOptions = 1;

    // The window's outer rectangle and state; all four numbers 0 means
    // "centre it at its starting size".
    int positionX = 0;
    int positionY = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int maximized = 0;

    OutputOptions output = firstRunOutput();

    /// Reads every value from the settings root. Without a root (a first
    /// run) returns false and keeps the defaults: "Free", "Aspect 3:2",
    /// custom 3:2, 200 x 200, options shown, a centred window, and the
    /// output into the default folder with the "_cropped" suffix at 75.
    bool load();
    /// Writes what "Crop" stores: the custom aspect only for "Custom
    /// aspect", the fixed size only for "Fixed size", everything else
    /// (the portrait choice too) always. False when the settings root could not be opened for
    /// writing; then nothing is written.
    bool store() const;

    bool placementStored() const {
        return positionX != 0 || positionY != 0 || windowWidth != 0 || windowHeight != 0;
    }

    /// The ratio of a preset entry (1.5, 1.333, 1.777), nullopt for
    /// "Custom aspect" or an unknown index.
    static std::optional<double> presetRatio(int aspectIndex);
    /// The X and Y numbers a preset entry shows in the aspect boxes.
    static std::optional<std::pair<int, int>> presetNumbers(int aspectIndex);
    /// X / Y from the texts of the aspect boxes (their first three
    /// characters each); nullopt when either is not a number above 0.
    static std::optional<double> customRatio(std::string_view x, std::string_view y);
    /// The X and Y the aspect boxes show for a picture of `width` x
    /// `height`: its ratio in lowest terms, or the closest ratio of numbers
    /// that fit the three-digit boxes; nullopt without a picture.
    static std::optional<std::pair<int, int>> pictureNumbers(int width, int height);

private:
    static OutputOptions firstRunOutput();
};

} // namespace dialogs
