/*
 * Turns a record's pixels to match their orientation, unless a JPEG result keeps the source's tag.
 */
#include "engine/UprightPicture.h"

#include "engine/PictureTurn.h"
#include "imaging/FormatCode.h"

#include <utility>

namespace engine {

bool turnUpright(PictureRecord& record) {
    const PictureTurn turn = PictureTurn::forOrientation(record.orientation);
    // Reset ahead of the early return, so a failed turn also leaves 1 here.
    record.orientation = 1;
    if (turn.isIdentity())
        return true;
    record.image = turn.apply(std::move(record.image));
    return !record.image.empty();
}

bool settleOrientation(PictureRecord& record, bool exifQueued) {
    if (record.format == imaging::kFormatJpeg && exifQueued)
        return true;
    return turnUpright(record);
}

} // namespace engine
