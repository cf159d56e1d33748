#pragma once
// What the writes of one picture's results may do to the files already
// there, beyond the batch's claims (OutputClaims):
// - written in place of the original (beside it, under its own name), a
//   result whose path is not the source's own (HEIC written as JPEG, a
//   conversion's new extension) never replaces a file that is there: the
//   picture is left as it is, its source kept;
// - a result that replaces its source, or takes its place when a
//   conversion removes it, keeps the source's modification and access
//   times; with the job's keepFileTimes every result gets the source's
//   modification time;
// - with the job's useTrash, the original goes to the Trash (a second name,
//   no copy) before it is replaced or removed; where no Trash can be used
//   the write goes on, and the job's notices say so.
// A processor makes one for each picture once the source is open; it is
// active on the processor's thread for its lifetime, and every write of the
// engine (ResultWrite) follows it.

#include "engine/BatchJob.h"
#include "platform/fs/Trash.h"
#include "settings/StringId.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace engine {

class SourcePicture;

class OriginalKeeper {
public:
    /// For job.pictures[index], opened as `picture`.
    OriginalKeeper(BatchJob& job, std::size_t index, const SourcePicture& picture);
    ~OriginalKeeper();
    OriginalKeeper(const OriginalKeeper&) = delete;
    OriginalKeeper& operator=(const OriginalKeeper&) = delete;

    /// The keeper of the picture being processed on this thread; nullptr
    /// outside a processor.
    static OriginalKeeper* active();

    /// True when `job` writes its results in place of the originals: beside
    /// the source under its own name (each operation decides the folder and
    /// the name by its own fields).
    static bool writesInPlace(const BatchJob& job);
    /// The error-log text when writing `target` for `source` must not go on
    /// because a file that is not the source is there and the job writes in
    /// place; nothing otherwise.
    static std::optional<std::string> refusal(const std::string& source, const std::string& target,
                                              bool inPlace);

    /// True when `path` names the source file itself.
    bool isSource(const std::string& path) const;
    /// Nothing when a result may be written at `target`; otherwise the
    /// error-log text saying why not (naming the source, which stays), and
    /// the picture's entry points at the source again.
    std::optional<std::string> refuse(const std::string& target);
    /// True when the job writes in place of the original: a result of
    /// another name then must not replace anything there.
    bool inPlace() const { return inPlace_; }
    /// Just before the source is replaced by a result at `target` (its own
    /// path, or a link to it): its entry in the Trash when the job keeps
    /// originals there (an empty entry otherwise, the notice made when it
    /// could not be kept).
    platform::TrashEntry beforeReplacingSource(const std::string& target);
    /// After a result was put in place at `target`, `replacedSource` telling
    /// whether it replaced the source: gives it the source's times as the
    /// job asks.
    void afterWriting(const std::string& target, bool replacedSource) const;
    /// Removes the source once `result`, beside it under its name with
    /// another extension, was written in its place: into the Trash when the
    /// job keeps originals there, for good otherwise; the result keeps the
    /// source's times. False when the source could not be removed.
    bool removeSource(const std::string& result);

private:
    void notice(settings::strings::StringId pattern, const platform::TrashEntry& failed);
    void setTimes(const std::string& path, bool withAccessTime) const;

    BatchJob& job_;
    std::size_t index_;
    std::string source_;
    struct stat status_ {};
    bool inPlace_;
    OriginalKeeper* previous_;
};

} // namespace engine
