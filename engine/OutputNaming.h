#pragma once
// Where a batch writes each picture and under which name. Paths use '/'.

#include "engine/BatchJob.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class SourcePicture;

/// A path taken apart at its last separator and the last dot of its name.
struct PathParts {
    std::string folder;    ///< up to and including the last '/'; empty without one
    std::string fileName;  ///< after the last '/'
    std::string title;     ///< fileName before its last dot; empty without a dot
    std::string extension; ///< fileName from its last dot on; the whole name without a dot
};

PathParts splitPath(std::string_view path);

/// The folder part of `path` without its final '/': "" when there is none.
std::string folderOf(std::string_view path);

/// The file a writing operation produces for `source`. An empty
/// `customFolder` means beside the source; there, without a suffix, the
/// source itself is the result.
std::string resultPath(std::string_view source, std::string_view customFolder, bool addSuffix,
                       std::string_view suffix);

/// resultPath for a picture read in `sourceFormat` whose operation keeps its
/// format: a format the product only reads (HEIC) is written as JPEG, so
/// its result takes ".jpg" in place of the source's extension (and never
/// replaces the source).
std::string resultPathFor(int sourceFormat, std::string_view source, std::string_view customFolder,
                          bool addSuffix, std::string_view suffix);

/// The file a format conversion produces: like resultPath, with the
/// extension replaced by `newExtension` (".png") and the suffix "_cnv".
std::string convertedPath(std::string_view source, std::string_view customFolder, bool addSuffix,
                          std::string_view newExtension);

/// Where a picture left as it is goes: the custom folder under its own
/// name, or the source itself.
std::string unchangedCopyTarget(std::string_view source, std::string_view customFolder);

/// Copies `source` to `target`, replacing it (through a temporary file, so a
/// failed copy leaves the old target whole); copying a file onto itself does
/// nothing. The bytes come from `opened` when given (the source as the
/// processor opened it), else the file is opened for the copy. Within a
/// batch, a target that is another of its pictures or results is not
/// replaced (ResultWrite). A `stripLevel` (imaging::StripLevel, 0 none)
/// takes that metadata out of the copy without re-encoding it, as results
/// of the batch leave it out; a copy that cannot be cleaned is not made.
/// True when the target holds the source's bytes (cleaned) afterwards.
bool copyUnchanged(const std::string& source, const std::string& target, SourcePicture* opened = nullptr,
                   int stripLevel = 0);

/// Leaves the picture job.pictures[index] as it is: copies it unchanged to
/// unchangedCopyTarget(picture, folder) and points its entry at the copy,
/// reading from `opened` when given; the copy leaves out what
/// job.stripLevel removes from results. A copy that would replace another
/// picture of the batch or its result is not made: the reason goes to the
/// error log and the entry keeps the picture. Sets leaveUnchanged and
/// returns false, as the picture counts as skipped.
bool leavePictureUnchanged(BatchJob& job, std::size_t index, std::string_view folder,
                           SourcePicture* opened = nullptr);

/// How many times copyUnchanged was called on the calling thread. A
/// processor copies a picture unchanged exactly when its rule leaves the
/// picture as it is, so the runner compares this around each picture to
/// tell such skips from failures.
std::size_t unchangedCopiesOnThisThread();

/// The extension a conversion writes for a format code (".tiff" for TIFF),
/// or "" for an unknown code.
std::string extensionForFormat(int formatCode);

} // namespace engine
