#pragma once
// What --dry-run says about the files a run would replace: the decisions
// the output claims (engine/OutputClaims) take while a batch runs, taken on
// the plan instead, where results are not written yet. A result another
// picture of the plan would write first, or one that is another picture of
// the batch, is refused; so is any file that exists with --no-clobber;
// otherwise a file that exists is noted as replaced.

#include "extension/batch/BatchConsole.h"

#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace extension::batch {

class PlannedClaims {
public:
    /// `pictures`: the batch's full paths, in run order.
    PlannedClaims(const std::vector<std::string>& pictures, bool noClobber);

    /// Settles `outcome`, planned for picture `index` (shown as `shown`), as
    /// the run would: a refused result becomes Refused with its message, a
    /// file written over is named in `replaced`.
    void settle(std::size_t index, const std::string& shown, PictureOutcome& outcome);

private:
    using FileId = std::pair<dev_t, ino_t>;

    const std::vector<std::string>& pictures_;
    bool noClobber_;
    std::set<FileId> listed_;
    std::map<std::string, std::size_t> planned_; ///< results so far, by the picture that writes them
};

} // namespace extension::batch
