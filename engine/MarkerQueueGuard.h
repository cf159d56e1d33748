#pragma once
// Clears the JPEG output marker queue when a picture is done, so an EXIF
// block queued for one picture never reaches another picture's file, also
// when the picture is given up before its write.

#include "imaging/IS40Jpeg.h"

namespace engine {

class MarkerQueueGuard {
public:
    MarkerQueueGuard() = default;
    ~MarkerQueueGuard() { imaging::IS40_ClearJPGOutputMarkers(); }
    MarkerQueueGuard(const MarkerQueueGuard&) = delete;
    MarkerQueueGuard& operator=(const MarkerQueueGuard&) = delete;
};

} // namespace engine
