#pragma once
// The rows of a 24-bit picture in memory as a RowSource, pointed at where
// they are.

#include "imaging/Image.h"
#include "imaging/pixels/RowSource.h"

namespace imaging {

class ImageRows final : public RowSource {
public:
    /// `image` must outlive this object.
    explicit ImageRows(const Image& image) : image_(image) {}

    int width() const override { return image_.width; }
    int height() const override { return image_.height; }
    const std::vector<std::uint8_t>& iccProfile() const override { return image_.iccProfile; }
    int maxRows() const override { return kRows; }
    const std::uint8_t* const* rows(int first, int count) override {
        for (int i = 0; i < count && i < kRows; ++i)
            rows_[i] = image_.row(first + i);
        return rows_;
    }

private:
    static constexpr int kRows = 16;
    const Image& image_;
    const std::uint8_t* rows_[kRows] = {};
};

} // namespace imaging
