#pragma once
// What the Rotate dialog holds: the rotation, lossless rotation and the
// output options, read from the settings root when the dialog opens, written
// back on OK and copied into a Rotate job.

#include "dialogs/models/OutputOptions.h"

namespace dialogs {

/// The rotation radios' angles, in degrees clockwise; 0 follows the EXIF orientation.
inline constexpr std::array<int, 4> kRotateAngles{0, 90, -90, 180};

struct RotateOptions {
    int rotateAngle = 0; ///< any stored number is kept, not only the four radios
    int losslessRotate = 0;
    /// Mirrors the destination radios (1 "Custom folder", 0 "Same as
    /// source"); stored as "RotateCustomFolder", used by nothing else.
    int customFolderFlag = 1;
    OutputOptions output;

    /// Reads the values the dialog shows from the settings root. When the
    /// root does not exist (a first run) returns false and leaves the
    /// first-run state: "Based on EXIF", "High", the default output folder,
    /// same name, lossless rotation off.
    bool load();
    /// Writes the values the dialog stores on OK; false when the settings
    /// root could not be opened for writing (nothing is written then).
    bool store() const;
    /// Copies the choices into a Rotate job (no size limit: Rotate has none).
    void applyTo(engine::BatchJob& job) const;
    /// Chooses "Same as source" (true) or "Custom folder" (false), keeping
    /// the custom-folder flag in step.
    void chooseSameAsSource(bool same);

    /// The quality radios matter only while the rotation re-encodes.
    bool qualityRadiosEnabled() const { return losslessRotate == 0; }
    /// Index into kRotateAngles of the radio for `angle`, or -1 (none).
    static int angleIndex(int angle);
};

} // namespace dialogs
