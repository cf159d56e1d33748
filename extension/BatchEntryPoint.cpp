// The headless batch command as an exported entry point of libquorvix.so,
// so the host program needs nothing but the library's C interface.

#include "extension/BatchCommand.h"

#include <exception>
#include <iostream>

extern "C" __attribute__((visibility("default"))) int QuorvixRunBatch(int argc, const char* const* argv) noexcept {
    try {
        const std::vector<std::string> args(argv, argv + argc);
        return extension::runBatchCommand(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "quorvix batch: " << e.what() << "\n";
        return 1;
    }
}
