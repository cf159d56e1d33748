#pragma once
// `quorvix batch OPERATION [OPTION VALUE]... FILE...`: runs one operation
// over the files without any window, for scripts and terminals. Stores no
// settings of its own (an earlier version's settings are migrated, as for
// every command); message texts go to stderr; the summary is the last line
// of stdout.

#include <iosfwd>
#include <string>
#include <vector>

namespace extension {

/// Runs the command whose arguments follow "batch". Returns 0 when the batch
/// ran (skipped pictures included) and 2 on a usage error.
int runBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace extension
