#pragma once
// Why one picture of a batch was not processed, kept by the runner for the
// summary's details.

#include <string>

namespace engine {

enum class SkipReason {
    WriteFailed, ///< writing `result` failed; `detail` holds the writer's error text
    LeftAsItIs,  ///< the operation's rule left it as it was (e.g. not enlarged)
    Refused,     ///< not read, or refused with a message during the run
    NotReached,  ///< the batch was cancelled before this picture
};

struct SkipNote {
    std::string picture; ///< the picture's path as the batch was given it
    SkipReason reason = SkipReason::Refused;
    std::string result; ///< the file that could not be written (WriteFailed)
    std::string detail;
};

} // namespace engine
