#pragma once
// What a crop window that closed with "Crop" hands to its job: the one
// picture, the rectangle in picture pixels and the output choices.

#include <string>
#include <vector>

namespace engine {
struct BatchJob;
}

namespace dialogs {

struct CropJobValues {
    std::vector<std::string> pictures; ///< the window's one-picture list
    int cropEnabled = 0;               ///< 1: a selection was made
    std::string cropSource;
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    int cropAddSuffix = 1;
    int jpegQuality = 75;
    int sameAsSource = 0;
    std::string customFolder; ///< empty with "Same as source"
    int useTrash = 1;         ///< the settings "UseTrash" and "KeepFileTimes"
    int keepFileTimes = 0;

    /// Makes `job` a crop of the window's one picture with these values.
    void applyTo(engine::BatchJob& job) const;
};

} // namespace dialogs
