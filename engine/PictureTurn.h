#pragma once
// The eight ways a picture can be turned or mirrored, composed as a user
// sees them: the turn an EXIF orientation tag asks for (so a picture is
// judged as displayed) followed by the turn a user chose becomes one turn,
// applied once to the stored pixels.

#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/pixels/QuickRotate.h"

#include <optional>

namespace engine {

struct PictureTurn {
    bool mirror = false; ///< first: left and right change places
    int quarters = 0;    ///< then: clockwise quarter turns, 0..3

    /// The user's choice: 90 clockwise, -90 counter-clockwise, 180; nothing
    /// for any other angle.
    static std::optional<PictureTurn> forAngle(int angle);
    /// What shows a picture stored with this EXIF orientation (1..8) as
    /// displayed; no turn for 1, a missing tag (0) or an undefined value.
    static PictureTurn forOrientation(int orientation);

    /// This turn, then `next`.
    PictureTurn then(PictureTurn next) const;
    /// The turn that undoes this one.
    PictureTurn inverse() const;
    bool isIdentity() const { return !mirror && quarters == 0; }
    /// True when width and height change places.
    bool swapsSides() const { return quarters % 2 == 1; }
    /// The lossless JPEG transform code doing the same (0 none ... 7, as
    /// imaging::JpegTransformCode numbers them).
    int transformCode() const;

    /// `image` (24-bit or 1-bit, which stays 1-bit) turned; empty when the
    /// turned copy cannot be made (out of memory).
    imaging::Image apply(imaging::Image image) const;
    /// The mirror of this turn, made where `image` is (nothing when the turn
    /// has none), for a writer that makes the rest, rotation(), as it
    /// encodes. False when mirroring failed.
    bool mirrorInPlace(imaging::Image& image) const;
    /// The turn after the mirror, in quickRotate's directions; nothing for none.
    std::optional<imaging::RotateDirection> rotation() const;
    /// Where the rectangle `r` of a `width` x `height` picture lies once
    /// the picture is turned. A rectangle reaching past the picture maps
    /// the same way, so clipping before or after gives one result.
    imaging::Rect apply(const imaging::Rect& r, int width, int height) const;

    friend bool operator==(const PictureTurn&, const PictureTurn&) = default;
};

} // namespace engine
