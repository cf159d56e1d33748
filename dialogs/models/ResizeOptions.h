#pragma once
// What the Resize dialog holds: the size choice, the resize flags and the
// output options, read from the settings root when the dialog opens, written
// back on OK and copied into a Resize job.

#include "dialogs/models/OutputOptions.h"

#include <optional>

namespace dialogs {

/// The size choices; the "Custom:" one uses customWidth x customHeight.
enum class ResizeType { Vga = 1, Svga = 2, Xga = 3, Handheld = 4, Custom = 5 };

struct ResizeOptions {
    int resizeType = static_cast<int>(ResizeType::Xga);
    int customWidth = 0;
    int customHeight = 0;
    int keepAspect = 1;
    int doNotEnlarge = 1;
    OutputOptions output = defaultOutput();
    /// Whether load() found a custom width or height in the settings. A
    /// settings root may exist without them (made by registration, Help or
    /// another dialog); the dialog then leaves its boxes empty, as on a
    /// first run.
    bool customSizeStored = false;

    /// Reads the values the dialog shows from the settings root. When the
    /// root does not exist (a first run) returns false and leaves the
    /// first-run state: 1024x768, keep aspect, do not enlarge, the default
    /// output folder, "High", same name and the size limit off at 512 KB.
    bool load();
    /// Writes the values the dialog stores on OK; false when the settings
    /// root could not be opened for writing (nothing is written then).
    bool store() const;
    /// Copies the choices into a Resize job, the size limit included.
    void applyTo(engine::BatchJob& job) const;
    /// The string number of the message that refuses these values, or
    /// nullopt when they can be used: "Custom:" needs both sizes above 0.
    std::optional<settings::strings::StringId> validate() const;

private:
    static OutputOptions defaultOutput();
};

} // namespace dialogs
