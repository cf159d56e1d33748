/*
 * Moves the shared output choices between an open settings key, the folder box and a batch job.
 * The caller opens the key, so a dialog's own values and these go through the same one. The size
 * limit has separate calls for the operations that use it. storeShared() and applyTo() both take
 * the folder from destinationFolder(), so settings and job agree on when it is empty.
 */
#include "dialogs/models/OutputOptions.h"

#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"

namespace dialogs {

using namespace settings::strings;

void OutputOptions::loadShared(const settings::CMyRegistry& reg) {
    reg.readNumber(kValueOverwrite, sameAsSource);
    reg.readNumber(kValueJpegQuality, jpegQuality);
    reg.readNumber(kValueJpegQualityFromSource, jpegQualityFromSource);
    // A number that is no level strips nothing.
    std::uint32_t strip = 0;
    // Read into a local so an unknown level never reaches stripMetadata: 3 stays 3, 4 becomes 0,
    // and a missing value leaves the current level.
    if (reg.readNumber(kValueStripMetadata, strip))
        stripMetadata = strip <= 3 ? static_cast<int>(strip) : 0;
    reg.readNumber(kValueFileName, addSuffix);
    customFolder = reg.readCustomPath();
    reg.readNumber(kValueUseTrash, useTrash);
    reg.readNumber(kValueKeepFileTimes, keepFileTimes);
}

// The switch is stored under the name the caller passes, but the size itself has one name for all
// callers.
void OutputOptions::loadSizeLimit(const settings::CMyRegistry& reg, StringId switchName) {
    reg.readNumber(switchName, maxFileSizeOn);
    reg.readNumber(kValueMaxFileSize, maxFileSizeKB);
}

void OutputOptions::storeShared(settings::CMyRegistry& reg) const {
    reg.writeNumber(kValueOverwrite, sameAsSource);
    reg.writeNumber(kValueJpegQuality, jpegQuality);
    reg.writeNumber(kValueFileName, addSuffix);
    // With "Same as source" this replaces the stored folder with an empty text, so the next
    // loadShared() starts from the default output folder.
    reg.writeText(kValueCustomPath, destinationFolder());
}

void OutputOptions::storeSizeLimit(settings::CMyRegistry& reg, StringId switchName) const {
    reg.writeNumber(switchName, maxFileSizeOn);
    reg.writeNumber(kValueMaxFileSize, maxFileSizeKB);
}

void OutputOptions::applyTo(engine::BatchJob& job, bool withSizeLimit) const {
    job.jpegQuality = jpegQuality;
    job.jpegQualityFromSource = jpegQualityFromSource;
    job.stripLevel = stripMetadata;
    job.sameAsSource = sameAsSource;
    job.addSuffix = addSuffix;
    job.customFolder = destinationFolder();
    job.useTrash = useTrash;
    job.keepFileTimes = keepFileTimes;
    // Without the flag the job's own size-limit fields stay as they were.
    if (withSizeLimit) {
        job.maxFileSizeOn = maxFileSizeOn;
        job.maxFileSizeKB = maxFileSizeKB;
    }
}

std::string OutputOptions::destinationFolder() const {
    return sameAsSource ? std::string() : customFolder;
}

std::string OutputOptions::folderBoxText() const {
    if (sameAsSource)
        return {};
    return customFolder == settings::GetDefaultOutputFolder() ? settings::GetFolderDisplayName()
                                                              : customFolder;
}

// 75 gives 2; a stored 80 gives -1, and jpegQuality still keeps the 80.
int OutputOptions::qualityLevelIndex(int quality) {
    for (std::size_t i = 0; i < kQualityLevels.size(); ++i)
        if (kQualityLevels[i] == quality)
            return static_cast<int>(i);
    return -1;
}

} // namespace dialogs
