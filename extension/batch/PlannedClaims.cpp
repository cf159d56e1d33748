/*
 * Decides for each planned result whether a run would refuse it, replace a file or write a new
 * one. Files on disk are compared by device and inode, so two names for one file match; results
 * not written yet are compared by normalised path. Accepted results are remembered in planned_, so
 * settle has to be called in run order.
 */
#include "extension/batch/PlannedClaims.h"

#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace extension::batch {

namespace {

namespace strings = settings::strings;

std::optional<std::pair<dev_t, ino_t>> idOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// Results not written yet are told apart by their path.
std::string key(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

} // namespace

// Only a reference to `pictures` is kept, so the vector must outlive this object. Pictures that
// cannot be examined are left out of listed_.
PlannedClaims::PlannedClaims(const std::vector<std::string>& pictures, bool noClobber)
    : pictures_(pictures), noClobber_(noClobber) {
    for (const std::string& p : pictures)
        if (const auto id = idOf(p))
            listed_.insert(*id);
}

void PlannedClaims::settle(std::size_t index, const std::string& shown, PictureOutcome& outcome) {
    if (outcome.written.empty())
        return;
    const std::string& target = outcome.written;
    const auto id = idOf(target);
    const auto own = idOf(pictures_[index]);
    // A picture written over itself passes the first two refusals, but --no-clobber still stops
    // it.
    const bool itself = id && own && *id == *own;
    const auto earlier = planned_.find(key(target));
    std::string refusal;
    if (earlier != planned_.end() && earlier->second != index && !itself)
        refusal = settings::formatMessage(settings::LoadLocalizedString(strings::kBatchLeftWrittenBefore),
                                          {shown, target, pictures_[earlier->second]});
    else if (id && !itself && listed_.count(*id) != 0)
        refusal = settings::formatMessage(settings::LoadLocalizedString(strings::kBatchLeftOtherPicture),
                                          {shown, target});
    else if (id && noClobber_)
        refusal = settings::formatMessage(settings::LoadLocalizedString(strings::kBatchLeftExists),
                                          {shown, target});
    if (!refusal.empty()) {
        // Returning here keeps a refused result from claiming its path against later pictures.
        outcome = {PictureOutcome::Kind::Refused, {}, refusal};
        return;
    }
    if (id)
        outcome.replaced = target;
    planned_.emplace(key(target), index);
}

} // namespace extension::batch
