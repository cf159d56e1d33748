/*
 * Serves the rows of a turned picture from one block, which turnRows refills whenever a request
 * reaches outside the rows it holds.
 */
#include "imaging/pixels/TurnedRows.h"

#include <algorithm>
#include <new>

namespace imaging {

TurnedRows::TurnedRows(const Image& source, RotateDirection direction, int blockRows)
    : source_(source), direction_(direction),
      width_(direction == RotateDirection::HalfTurn ? source.width : source.height),
      height_(direction == RotateDirection::HalfTurn ? source.height : source.width),
      blockRows_(std::max(blockRows, 1)), stride_(static_cast<std::size_t>(width_) * 3) {
    try {
        block_.resize(stride_ * static_cast<std::size_t>(std::min(blockRows_, std::max(height_, 1))));
        pointers_.resize(static_cast<std::size_t>(blockRows_));
    } catch (const std::bad_alloc&) {
        // Also makes ok() false when only the pointer array failed to allocate.
        block_.clear();
    }
}

const std::uint8_t* const* TurnedRows::rows(int first, int count) {
    // The block starts out with no rows, so the first call fills it. With 32-row blocks, requests
    // for 16 rows refill on every second call; a request for rows 20 to 39 after 0 to 19 restarts
    // the block at row 20.
    if (first < blockFirst_ || first + count > blockFirst_ + blockCount_) {
        blockFirst_ = first;
        blockCount_ = std::min(blockRows_, height_ - first);
        turnRows(source_, direction_, blockFirst_, blockCount_, block_.data(), stride_);
    }
    for (int i = 0; i < count; ++i)
        pointers_[static_cast<std::size_t>(i)] =
            block_.data() + static_cast<std::size_t>(first - blockFirst_ + i) * stride_;
    return pointers_.data();
}

} // namespace imaging
