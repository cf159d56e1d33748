#include "engine/ResultWrite.h"

#include "engine/OriginalKeeper.h"
#include "engine/OutputClaims.h"
#include "imaging/IS40Files.h"
#include "platform/fs/AtomicReplace.h"

#include <optional>

#include <utility>

namespace engine {

ResultWrite::ResultWrite(std::string target) : target_(std::move(target)) {
    if (OutputClaims* claims = OutputClaims::active())
        refused_ = claims->refuse(target_);
    if (OriginalKeeper* keeper = OriginalKeeper::active()) {
        replacesSource_ = keeper->isSource(target_);
        keepExisting_ = keeper->inPlace() && !replacesSource_;
        if (!refused_ && keepExisting_)
            refused_ = keeper->refuse(target_);
    }
}

std::unique_ptr<imaging::Dest> ResultWrite::open() {
    if (refused_)
        return nullptr;
    // In place of the original, a result of another name is only created,
    // never put over a file that appeared meanwhile.
    std::optional<platform::AtomicReplace::CreateOnlyScope> createOnly;
    if (keepExisting_)
        createOnly.emplace();
    auto dest = imaging::Dest::openFile(target_);
    if (dest)
        imaging::setLastError(imaging::Error::None);
    return dest;
}

bool ResultWrite::commit(std::unique_ptr<imaging::Dest> dest, std::pair<int, int> shown) {
    if (!dest || refused_)
        return false;
    OriginalKeeper* keeper = OriginalKeeper::active();
    // A second name for the original, taken back unless the new file is put
    // in its place.
    platform::TrashEntry original =
        keeper && replacesSource_ ? keeper->beforeReplacingSource(target_) : platform::TrashEntry();
    if (!imaging::IS40_CloseDest(std::move(dest)))
        return false;
    original.commit();
    if (OutputClaims* claims = OutputClaims::active())
        claims->wrote(target_, shown.first, shown.second);
    if (keeper)
        keeper->afterWriting(target_, replacesSource_);
    return true;
}

} // namespace engine
