#pragma once
// The rows of a 24-bit picture turned a quarter or half turn, made a block
// at a time into one buffer that every block reuses: an encoder fed from it
// writes the turned picture without a turned copy ever being held, and each
// block is still in the cache when the encoder reads it. The pixels are
// those quickRotate gives.

#include "imaging/Image.h"
#include "imaging/pixels/QuickRotate.h"
#include "imaging/pixels/RowSource.h"

#include <cstdint>
#include <vector>

namespace imaging {

class TurnedRows final : public RowSource {
public:
    /// Rows made at once: 32 rows of a turned 12-megapixel picture are
    /// 288 KB, a few blocks fit the second-level cache.
    static constexpr int kBlockRows = 32;

    /// `source` (a valid 24-bit picture) must outlive this object.
    /// `blockRows` (at least 1) rows are made at a time.
    TurnedRows(const Image& source, RotateDirection direction, int blockRows = kBlockRows);

    /// False when the block's buffer could not be allocated.
    bool ok() const { return !block_.empty(); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    const std::vector<std::uint8_t>& iccProfile() const override { return source_.iccProfile; }
    int maxRows() const override { return blockRows_; }
    const std::uint8_t* const* rows(int first, int count) override;

private:
    const Image& source_;
    RotateDirection direction_;
    int width_;
    int height_;
    int blockRows_;
    std::size_t stride_;
    std::vector<std::uint8_t> block_;
    int blockFirst_ = 0; ///< the turned picture's row at the block's start
    int blockCount_ = 0; ///< rows made in the block
    std::vector<const std::uint8_t*> pointers_;
};

} // namespace imaging
