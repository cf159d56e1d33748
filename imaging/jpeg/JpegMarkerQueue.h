#pragma once
// The markers the next JPEG write of this thread emits after SOI, and the
// markers last read from an input file. Both lists belong to the calling
// thread, so batches on different threads never see each other's blocks.
// A write does not empty the output list: the caller clears it afterwards so
// that a block reaches exactly the one file it was made for.

#include "imaging/jpeg/JpegMarker.h"

#include <span>
#include <vector>

namespace imaging {

class JpegMarkerQueue {
public:
    /// This thread's markers for the next JPEG write.
    static JpegMarkerQueue& output();
    /// This thread's markers read from the last input (IS40_ReadJPGMarkers).
    static JpegMarkerQueue& input();

    /// Appends a marker; false (last error BadParameter) for a code that is
    /// not APPn or COM or a payload over 65533 bytes.
    bool add(int code, std::span<const std::uint8_t> payload);
    /// Replaces the first marker of the same code and kind (for APP1: EXIF
    /// replaces EXIF, XMP replaces XMP; the kind is the payload's leading
    /// identifier) or, when there is none, inserts it before the first marker
    /// with a higher code, keeping APPn order with comments last.
    bool replace(int code, std::span<const std::uint8_t> payload);
    void clear() { markers_.clear(); }
    void assign(std::vector<JpegMarker> markers) { markers_ = std::move(markers); }

    const std::vector<JpegMarker>& markers() const { return markers_; }
    bool empty() const { return markers_.empty(); }
    bool hasExif() const;
    bool hasJfif() const;

private:
    std::vector<JpegMarker> markers_;
};

} // namespace imaging
