#pragma once
// The processor of each operation, for every place that runs a batch: the
// menu's dialogs, the terminal command and the tests.

#include "engine/OperationKind.h"
#include "engine/PictureProcessor.h"

#include <memory>

namespace platform {
class UserInterface;
}

namespace engine {

/// The processor that does `operation`'s work on each picture, asking and
/// telling the user through `ui` (which must outlive it).
std::unique_ptr<PictureProcessor> processorFor(OperationKind operation, platform::UserInterface& ui);

} // namespace engine
