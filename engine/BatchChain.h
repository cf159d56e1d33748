#pragma once
// Starting a further operation over a finished batch's results: shows that
// operation's dialog and, when confirmed, runs its batch (nested).

#include "engine/OperationKind.h"

#include <string>
#include <vector>

namespace engine {

class BatchChain {
public:
    virtual ~BatchChain() = default;
    /// Runs `operation` over `pictures` (the finished batch's result paths;
    /// the rename dialog may update them). Returns when that batch and any
    /// further chain are finished, or at once when its dialog is cancelled.
    virtual void runNextOperation(OperationKind operation, std::vector<std::string>& pictures) = 0;
};

} // namespace engine
