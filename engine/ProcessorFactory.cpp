/*
 * Creates a new processor on each call, picked by the operation kind, and hands the caller sole
 * ownership; the user interface is only passed on by reference.
 */
#include "engine/ProcessorFactory.h"

#include "engine/CaptionProcessor.h"
#include "engine/ConvertProcessor.h"
#include "engine/CropProcessor.h"
#include "engine/EffectsProcessor.h"
#include "engine/RenameProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "engine/StripProcessor.h"

namespace engine {

std::unique_ptr<PictureProcessor> processorFor(OperationKind operation, platform::UserInterface& ui) {
    switch (operation) {
    case OperationKind::Resize:
        return std::make_unique<ResizeProcessor>(ui);
    case OperationKind::Rotate:
        return std::make_unique<RotateProcessor>(ui);
    case OperationKind::Convert:
        return std::make_unique<ConvertProcessor>(ui);
    case OperationKind::Effects:
        return std::make_unique<EffectsProcessor>(ui);
    case OperationKind::CaptionFrame:
        return std::make_unique<CaptionProcessor>(ui);
    case OperationKind::Crop:
        return std::make_unique<CropProcessor>(ui);
    case OperationKind::Rename:
        return std::make_unique<RenameProcessor>(ui);
    case OperationKind::Strip:
        return std::make_unique<StripProcessor>(ui);
    }
    // Reached only when the value matches no case, so callers must be ready for null. With no
    // default label, compilers can warn about an enumerator that has no case here.
    return nullptr;
}

} // namespace engine
