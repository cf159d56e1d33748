/*
 * Creates the process-wide counter object on first use, with thread-safe initialisation.
 */
#include "platform/com/Module.h"

namespace platform {

Module& Module::instance() noexcept {
    static Module module;
    return module;
}

} // namespace platform
