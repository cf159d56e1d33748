#pragma once
// Quarter and half turns of 24-bit and 1-bit pictures into a new buffer.

#include "imaging/Image.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

/// The direction codes callers store: 0 clockwise, 1 half turn, 2
/// counter-clockwise.
enum class RotateDirection : int { Clockwise = 0, HalfTurn = 1, CounterClockwise = 2 };

/// `source` (24-bit or 1-bit) turned as `direction` says, at its own depth,
/// with the stride of the new width (width x 3, or (width + 7) / 8 bytes).
/// Quarter turns exchange width and height. Empty with BadParameter for an
/// invalid picture or direction, OutOfMemory when allocation fails. Up to
/// `threads` threads (0: defaultThreadCount()) share a large 24-bit turn.
Image quickRotate(const Image& source, RotateDirection direction, int threads = 0);

/// Rows [first, first + count) of `source` (a valid 24-bit picture) turned
/// as `direction` says, written to `to` (row `first`), rows `toStride`
/// bytes apart: the same pixels quickRotate gives those rows.
void turnRows(const Image& source, RotateDirection direction, int first, int count, std::uint8_t* to,
              std::size_t toStride);

/// Turns a 24-bit picture a half turn where it is, so no second picture is
/// held. False with BadParameter for anything but a valid 24-bit picture.
bool halfTurnInPlace(Image& image);

} // namespace imaging
