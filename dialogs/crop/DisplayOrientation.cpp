/*
 * Looks up the engine's turn for an orientation number and lets it answer the size question or
 * transform the picture.
 */
#include "dialogs/crop/DisplayOrientation.h"

#include "engine/PictureTurn.h"

#include <utility>

namespace dialogs {

bool swapsSides(int orientation) {
    return engine::PictureTurn::forOrientation(orientation).swapsSides();
}

imaging::Image orientedForDisplay(imaging::Image stored, int orientation) {
    return engine::PictureTurn::forOrientation(orientation).apply(std::move(stored));
}

} // namespace dialogs
