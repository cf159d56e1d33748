#pragma once
// Scales 24-bit pictures with a separable Lanczos-3 filter: sharp when
// enlarging, widened by the scale when shrinking so fine detail does not
// alias, edges clamped so borders keep their colour.

#include "imaging/Image.h"

namespace imaging {

class Resampler {
public:
    /// Uses up to `threads` threads per picture; 0 means defaultThreadCount().
    /// The result is the same for every thread count.
    explicit Resampler(int threads = 0);

    /// `source` scaled to width x height (stride width x 3). An empty
    /// picture, with the last error set, when the source is not a valid
    /// 24-bit picture or the size is not positive (BadParameter), the size
    /// exceeds the limits (TooLarge), or memory runs out (OutOfMemory).
    Image resize(const Image& source, int width, int height) const;

private:
    int threads_;
};

} // namespace imaging
