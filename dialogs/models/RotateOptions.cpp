/*
 * Carries the rotation choices between the settings, the dialog's state and a batch job. The three
 * rotation values are read and written here one by one, while the output options travel through
 * the load, store and apply calls of `output`.
 */
#include "dialogs/models/RotateOptions.h"

#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"

namespace dialogs {

using namespace settings::strings;

// Resets the object before opening the settings, so a failed open leaves the defaults and not
// choices from an earlier load.
bool RotateOptions::load() {
    *this = RotateOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        return false;
    }
    reg.readNumber(kValueRotateAngle, rotateAngle);
    reg.readNumber(kValueRotateCustomFolder, customFolderFlag);
    reg.readNumber(kValueRotateLossless, losslessRotate);
    output.loadShared(reg);
    return true;
}

bool RotateOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueRotateAngle, rotateAngle);
    reg.writeNumber(kValueRotateCustomFolder, customFolderFlag);
    reg.writeNumber(kValueRotateLossless, losslessRotate);
    output.storeShared(reg);
    return true;
}

void RotateOptions::applyTo(engine::BatchJob& job) const {
    job.rotateAngle = rotateAngle;
    job.losslessRotate = losslessRotate;
    output.applyTo(job, false);
}

void RotateOptions::chooseSameAsSource(bool same) {
    output.sameAsSource = same ? 1 : 0;
    customFolderFlag = same ? 0 : 1;
}

// Compares exact values: -90 gives 2, while 270, the same turn, gives -1.
int RotateOptions::angleIndex(int angle) {
    for (std::size_t i = 0; i < kRotateAngles.size(); ++i)
        if (kRotateAngles[i] == angle)
            return static_cast<int>(i);
    return -1;
}

} // namespace dialogs
