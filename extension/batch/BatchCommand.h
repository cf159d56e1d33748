#pragma once
// `quorvix batch OPERATION [OPTION]... FILE...`: runs one operation over
// pictures without any window, for scripts and terminals. Stores no
// settings; prints the files it writes on standard output and everything
// else on standard error.

#include <iosfwd>
#include <string>
#include <vector>

namespace extension {

/// How standard error looks to the command: a terminal of some width, or
/// not (a file, a pipe), where no progress line is drawn.
struct BatchTerminal {
    bool isTerminal = false;
    int columns = 80;
};

/// Runs the command whose arguments follow "batch". Returns 0 when every
/// picture was processed or left as it is by the operation's rule, 1 when
/// any was not, 2 on a usage error. `input` is standard input, read for
/// --files-from - (none: nothing to read there).
int runBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    BatchTerminal terminal = {}, std::istream* input = nullptr);

} // namespace extension
