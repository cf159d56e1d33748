#pragma once
// The rows of a 24-bit picture handed to an encoder in order, a few at a
// time, so a picture made as it is written (a turned one) never has to be
// held whole.

#include <cstdint>
#include <vector>

namespace imaging {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// The colour profile the pixels are in; empty for sRGB.
    virtual const std::vector<std::uint8_t>& iccProfile() const = 0;
    /// The most rows one call of rows() may ask for.
    virtual int maxRows() const = 0;
    /// Pointers to rows [first, first + count) of width x 3 bytes each;
    /// valid until the next call. Callers ask in order, 0 < count <=
    /// maxRows(), within the picture.
    virtual const std::uint8_t* const* rows(int first, int count) = 0;
};

} // namespace imaging
