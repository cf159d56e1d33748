/*
 * Decides what happens to a picture's source, and to files in the way, when its result is written.
 * The constructor notes the source's path, its status and whether the job writes in place, and
 * makes the keeper the active one of its thread. For a write, refuse comes first,
 * beforeReplacingSource just before the source is overwritten and afterWriting once the result is
 * there. A failure to use the Trash becomes a notice in the job and stops nothing.
 */
#include "engine/OriginalKeeper.h"

#include "engine/SourcePicture.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

thread_local OriginalKeeper* t_active = nullptr;

std::string trashReason(const platform::TrashEntry& failed) {
    switch (failed.error()) {
    case platform::TrashError::NoTrash:
        return settings::LoadLocalizedString(settings::strings::kTrashNone);
    case platform::TrashError::NoHardLinks:
        return settings::LoadLocalizedString(settings::strings::kTrashNoHardLinks);
    // An entry without a system error (0) is worded as EIO, since strerror(0) would describe
    // success.
    default:
        // The system's own words for what it refused.
        return std::strerror(failed.systemError() != 0 ? failed.systemError() : EIO);
    }
}

} // namespace

OriginalKeeper::OriginalKeeper(BatchJob& job, std::size_t index, const SourcePicture& picture)
    : job_(job), index_(index), source_(picture.path()), status_(picture.status()),
      inPlace_(writesInPlace(job)), previous_(t_active) {
    // The destructor puts the previous keeper back, so keepers on one thread must end in the
    // reverse order of their making.
    t_active = this;
}

OriginalKeeper::~OriginalKeeper() {
    t_active = previous_;
}

OriginalKeeper* OriginalKeeper::active() {
    return t_active;
}

// With sameAsSource set, customFolder "/out" and no suffix, a Resize is in place because
// sameAsSource outranks the folder; a Convert with the same fields is not, as it looks at the
// folder alone.
bool OriginalKeeper::writesInPlace(const BatchJob& job) {
    switch (job.operation) {
    case OperationKind::Resize:
    case OperationKind::Crop: {
        // These two choose the folder by sameAsSource; Crop has a suffix switch of its own.
        const bool beside = job.sameAsSource || job.customFolder.empty();
        return beside && !(job.operation == OperationKind::Crop ? job.cropAddSuffix : job.addSuffix);
    }
    default:
        return job.customFolder.empty() && !job.addSuffix;
    }
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

} // namespace

std::optional<std::string> OriginalKeeper::refusal(const std::string& source, const std::string& target,
                                                   bool inPlace) {
    // Only a file is somebody's picture; a folder or a device in the way
    // makes the write fail as any write there does.
    struct stat st {};
    // lstat does not follow links, so a link whose own target is gone still counts as something in
    // the way.
    if (!inPlace || sameFile(target, source) || ::lstat(target.c_str(), &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return std::nullopt;
    return settings::formatMessage(settings::LoadLocalizedString(settings::strings::kNotOwnFile), {source});
}

bool OriginalKeeper::isSource(const std::string& path) const {
    return sameFile(path, source_);
}

std::optional<std::string> OriginalKeeper::refuse(const std::string& target) {
    auto reason = refusal(source_, target, inPlace_);
    if (reason && index_ < job_.pictures.size())
        job_.pictures[index_] = source_;
    return reason;
}

platform::TrashEntry OriginalKeeper::beforeReplacingSource(const std::string& target) {
    if (!job_.useTrash)
        return {};
    platform::TrashEntry entry = platform::Trash().keep(target);
    if (!entry.valid())
        notice(settings::strings::kReplacedNotTrashed, entry);
    return entry;
}

void OriginalKeeper::afterWriting(const std::string& target, bool replacedSource) const {
    if (replacedSource)
        setTimes(target, true);
    else if (job_.keepFileTimes)
        setTimes(target, false);
}

bool OriginalKeeper::removeSource(const std::string& result) {
    // The times come from the status taken at construction, so they are still the source's own
    // here. If the Trash fails, the source is unlinked for good after the notice.
    setTimes(result, true);
    if (job_.useTrash) {
        const platform::TrashEntry entry = platform::Trash().move(source_);
        if (entry.valid())
            return true;
        notice(settings::strings::kRemovedNotTrashed, entry);
    }
    return ::unlink(source_.c_str()) == 0;
}

void OriginalKeeper::notice(settings::strings::StringId pattern, const platform::TrashEntry& failed) {
    job_.notices.push_back(
        {source_, settings::formatMessage(settings::LoadLocalizedString(pattern), {trashReason(failed)})});
}

void OriginalKeeper::setTimes(const std::string& path, bool withAccessTime) const {
    if (status_.st_mtim.tv_sec == 0 && status_.st_mtim.tv_nsec == 0)
        return; // the source was never opened
    timespec times[2];
    // Entry 0 is the access time, entry 1 the modification time; UTIME_OMIT leaves the result's
    // access time as it is.
    times[0] = withAccessTime ? status_.st_atim : timespec{0, UTIME_OMIT};
    times[1] = status_.st_mtim;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0); // a result without its dates is no loss
}

} // namespace engine
