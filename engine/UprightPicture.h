#pragma once
// Pictures judged as displayed: every operation works on what a viewer
// shows, so a camera portrait stored sideways under an orientation tag comes
// out the way the user saw it. A result that carries the source's tag (a
// JPEG with the EXIF block copied) may keep the pixels as stored; any other
// result has nothing to say how to turn them, so its pixels stand upright.

#include "engine/PictureRecord.h"

namespace engine {

/// Turns the record's pixels as its orientation says and sets the
/// orientation to 1. False when the turned copy cannot be made (out of
/// memory); the record then holds no picture.
bool turnUpright(PictureRecord& record);

/// Turns the pixels upright unless the written file will carry the
/// orientation tag: a JPEG result (`record.format`) with the source's EXIF
/// block queued (`exifQueued`). False as turnUpright.
bool settleOrientation(PictureRecord& record, bool exifQueued);

} // namespace engine
