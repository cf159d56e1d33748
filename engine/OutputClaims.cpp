/*
 * Keeps the pictures of one batch from overwriting each other's sources or results. Files are
 * compared by device and inode, not by path. The claims of a batch share one record, guarded by a
 * mutex, of the pictures listed at the start and the files written since; each claims object adds
 * its own job and a note on the current picture. A write asks refuse first and reports to wrote
 * afterwards, which is how later pictures learn of the result.
 */
#include "engine/OutputClaims.h"

#include "engine/OutputNaming.h"
#include "engine/PictureOrder.h"
#include "platform/fs/AtomicReplace.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <set>
#include <sys/stat.h>

namespace engine {

namespace {

thread_local OutputClaims* t_active = nullptr;

// Where folderOf yields nothing, a path starting with a slash lies in the root and any other in
// the current folder, so "a.jpg" gives ".".
std::string folderOrCurrent(const std::string& path) {
    const std::string folder = folderOf(path);
    if (!folder.empty())
        return folder;
    return path.rfind('/', 0) == 0 ? "/" : ".";
}

} // namespace

// stat follows links, so a link, a hard link and another spelling of a path all give the id of the
// same file.
std::optional<OutputClaims::FileId> OutputClaims::idOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The first entry for a file stays and later ones go, each with its new name: a.jpg, b.jpg and a
// link to a.jpg become a.jpg, b.jpg. A path that stat cannot read is kept.
void dropRepeatedPictures(BatchJob& job) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<std::string> pictures;
    std::vector<std::string> names;
    const bool parallelNames = job.newNames.size() == job.pictures.size();
    for (std::size_t i = 0; i < job.pictures.size(); ++i) {
        struct stat st {};
        if (::stat(job.pictures[i].c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second)
            continue;
        pictures.push_back(job.pictures[i]);
        if (parallelNames)
            names.push_back(job.newNames[i]);
    }
    if (pictures.size() == job.pictures.size())
        return;
    job.pictures = std::move(pictures);
    if (parallelNames)
        job.newNames = std::move(names);
}

void sweepOutputFolders(const BatchJob& job) {
    std::set<std::string> folders;
    if (!job.customFolder.empty())
        folders.insert(job.customFolder);
    for (const std::string& p : job.pictures)
        folders.insert(folderOrCurrent(p));
    for (const std::string& f : folders)
        platform::AtomicReplace::sweepStaleTemporaries(f);
}

// The list is copied because processors overwrite job.pictures with result paths, while refusals
// must still name the sources. If a file is listed twice, emplace keeps its first index.
OutputClaims::OutputClaims(BatchJob& job) : shared_(std::make_shared<Shared>()), job_(job) {
    shared_->pictures = job.pictures;
    shared_->noClobber = job.noClobber != 0;
    for (std::size_t i = 0; i < shared_->pictures.size(); ++i)
        if (const auto id = idOf(shared_->pictures[i]))
            shared_->listed.emplace(*id, i);
}

OutputClaims::OutputClaims(const OutputClaims& shared, BatchJob& job) : shared_(shared.shared_), job_(job) {}

OutputClaims::~OutputClaims() = default;

const std::string& OutputClaims::currentPicture() const {
    static const std::string none;
    return job_.position < shared_->pictures.size() ? shared_->pictures[job_.position] : none;
}

// The note belongs to one position; the first call after the job moves on discards the old one.
ClaimNote& OutputClaims::noteHere() {
    if (notePosition_ != job_.position) {
        note_ = {};
        notePosition_ = job_.position;
    }
    return note_;
}

const ClaimNote& OutputClaims::note() {
    return noteHere();
}

std::optional<std::string> OutputClaims::refuse(const std::string& target) {
    // The wait comes before the lock: waiting with the mutex held would block every other thread's
    // refuse and wrote.
    waitForPictureOrder();
    const std::lock_guard lock(shared_->mutex);
    const auto id = idOf(target);
    if (!id)
        return std::nullopt; // nothing there yet, so nobody's picture
    const std::string& own = currentPicture();
    const auto ownId = idOf(own);
    ClaimNote& note = noteHere();
    std::string reason;
    const auto w = shared_->written.find(*id);
    if (w != shared_->written.end() && w->second == job_.position)
        return std::nullopt; // its own earlier output
    const bool itself = ownId && *ownId == *id;
    // With noClobber on, a picture's own source passes the two cases below and is refused as an
    // existing file.
    if (itself && !shared_->noClobber) {
        note.replaced = target; // the picture replaces itself
        return std::nullopt;
    }
    // If a.jpg at position 0 and a.png at position 1 both convert to a.webp, the second finds the
    // file recorded for 0 and is refused, naming both pictures.
    if (!itself && w != shared_->written.end()) {
        note.refusal = ClaimNote::Refusal::WrittenBefore;
        note.writtenFor = shared_->pictures[w->second];
        reason =
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kAlreadyWrittenInBatch),
                                    {shared_->pictures[w->second], own});
    } else if (!itself && shared_->listed.count(*id) != 0) {
        note.refusal = ClaimNote::Refusal::OtherPicture;
        reason = settings::formatMessage(
            settings::LoadLocalizedString(settings::strings::kOtherPictureOfBatch), {own});
    } else if (shared_->noClobber) {
        note.refusal = ClaimNote::Refusal::Exists;
        reason = settings::formatMessage(settings::LoadLocalizedString(settings::strings::kExistsNotReplaced),
                                         {own});
    } else {
        note.replaced = target; // a file of no picture's
        return std::nullopt;
    }
    note.refused = target;
    // The processor has already stored the result path here, so a refused picture gets its source
    // path back.
    if (job_.position < job_.pictures.size())
        job_.pictures[job_.position] = own;
    return reason;
}

void OutputClaims::wrote(const std::string& target, int width, int height) {
    waitForPictureOrder();
    const std::lock_guard lock(shared_->mutex);
    // The id is read after the write, because a file renamed into place brings its own inode.
    if (const auto id = idOf(target))
        shared_->written[*id] = job_.position;
    ClaimNote& note = noteHere();
    note.width = width;
    note.height = height;
}

OutputClaims* OutputClaims::active() {
    return t_active;
}

// Only the address of the claims is kept, so they must outlive the activation.
OutputClaims::Activation::Activation(OutputClaims& claims)
    : previous_(t_active), createOnly_(claims.shared_->noClobber) {
    t_active = &claims;
}

OutputClaims::Activation::~Activation() {
    t_active = previous_;
}

} // namespace engine
