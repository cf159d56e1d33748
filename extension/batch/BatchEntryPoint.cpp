// The headless batch command as an exported entry point of libquorvix.so,
// so the host program needs nothing but the library's C interface.

#include "extension/batch/BatchCommand.h"

#include <exception>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

extension::BatchTerminal standardErrorTerminal() {
    extension::BatchTerminal terminal;
    terminal.isTerminal = ::isatty(STDERR_FILENO) == 1;
    winsize size{};
    if (terminal.isTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        terminal.columns = size.ws_col;
    return terminal;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int QuorvixRunBatch(int argc,
                                                                      const char* const* argv) noexcept {
    try {
        const std::vector<std::string> args(argv, argv + argc);
        return extension::runBatchCommand(args, std::cout, std::cerr, standardErrorTerminal(), &std::cin);
    } catch (const std::exception& e) {
        std::cerr << "quorvix batch: " << e.what() << "\n";
        return 1;
    }
}
