#pragma once
// The output choices every writing operation's dialog shares: destination,
// file name, JPEG quality and, for Resize and Format conversion, the size
// limit. The shared values are stored under the same names by every dialog,
// so the last confirmed dialog decides what the next one shows.

#include "settings/StringId.h"

#include <array>
#include <string>

namespace engine {
struct BatchJob;
}
namespace settings {
class CMyRegistry;
}

namespace dialogs {

/// The qualities of the "Low", "Medium", "High" and "Best" radios, in that order.
inline constexpr std::array<int, 4> kQualityLevels{25, 50, 75, 100};

/// Default size limit in KB.
inline constexpr int kDefaultMaxFileSizeKB = 512;

struct OutputOptions {
    int sameAsSource = 0; ///< 1: beside the source ("Overwrite")
    int addSuffix = 0;    ///< 1: name with the operation's suffix ("FileName")
    int jpegQuality = 75; ///< any stored number is kept, not only the four levels
    /// 1: a JPEG made from a JPEG keeps the source's quality
    /// ("JpegQualityFromSource"; set in the settings file, no dialog writes it).
    int jpegQualityFromSource = 0;
    /// What every result leaves out of its source's metadata
    /// ("StripMetadata", imaging::StripLevel 0..3; set in the settings
    /// file, no dialog writes it).
    int stripMetadata = 0;
    int maxFileSizeOn = 0;
    int maxFileSizeKB = kDefaultMaxFileSizeKB;
    /// "UseTrash" and "KeepFileTimes": set in the settings file, not in a
    /// dialog, so read with the shared values and never written.
    int useTrash = 1;
    int keepFileTimes = 0;
    /// The custom folder; kept while "Same as source" is chosen so that
    /// choosing "Custom folder" again shows it.
    std::string customFolder;

    /// Reads "Overwrite", "JpegQuality", "JpegQualityFromSource",
    /// "StripMetadata", "FileName", "CustomPath", "UseTrash" and
    /// "KeepFileTimes" from an open key; absent
    /// values keep the current ones, and an empty or absent "CustomPath"
    /// becomes the default output folder.
    void loadShared(const settings::CMyRegistry& reg);
    /// Reads the operation's size-limit switch and "MaxFileSize".
    void loadSizeLimit(const settings::CMyRegistry& reg, settings::strings::StringId switchName);
    /// Writes "Overwrite", "JpegQuality", "FileName" and "CustomPath"
    /// (empty with "Same as source") to a key open for writing.
    void storeShared(settings::CMyRegistry& reg) const;
    void storeSizeLimit(settings::CMyRegistry& reg, settings::strings::StringId switchName) const;

    /// Copies destination, naming and quality into `job`; the size limit too
    /// when `withSizeLimit`.
    void applyTo(engine::BatchJob& job, bool withSizeLimit) const;

    /// The folder as stored and handed to the job: empty with "Same as
    /// source", which is how the processors tell the two apart.
    std::string destinationFolder() const;
    /// What the folder box shows: nothing with "Same as source", the short
    /// display name for the default output folder, else the folder itself.
    std::string folderBoxText() const;
    /// Index into kQualityLevels of the radio for `quality`, or -1 (none).
    static int qualityLevelIndex(int quality);
};

} // namespace dialogs
