#pragma once
// The choices the summary after a batch offers, without any window.

#include "engine/OperationKind.h"

#include <string>

namespace engine {

/// How the summary ended, in the numbers the runner acts on.
enum class SummaryResult { Done = 1, NextOperation = 3, Closed = 4 };

/// Operations the summary offers next, in list order (Crop is never offered).
inline constexpr OperationKind kNextOperations[] = {OperationKind::Rotate,       OperationKind::Resize,
                                                    OperationKind::CaptionFrame, OperationKind::Effects,
                                                    OperationKind::Rename,       OperationKind::Convert};

/// The list index preselected after a batch of `done`: the following
/// operation, wrapping to Rotate after Format conversion and Crop.
inline int initialNextOperationIndex(OperationKind done) {
    const int next = static_cast<int>(done) + 1;
    return next >= 6 ? 0 : next;
}

/// A chained operation is offered only when every write succeeded.
inline bool nextOperationAllowed(const std::string& errorLog) {
    return errorLog.empty();
}

} // namespace engine
