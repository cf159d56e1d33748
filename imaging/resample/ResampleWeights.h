#pragma once
// Fixed-point Lanczos-3 weights of one axis of a resampling.

#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

struct ResampleWeights {
    /// Weights are fractions of 1 << kBits; each output pixel's weights sum
    /// to exactly that, so a flat field stays flat.
    static constexpr int kBits = 14;

    int taps = 0;                      ///< weights per output pixel
    std::vector<std::int32_t> start;   ///< first input pixel of each output pixel
    std::vector<std::int16_t> weights; ///< outSize x taps, row by row

    const std::int16_t* of(int output) const {
        return weights.data() + static_cast<std::size_t>(output) * taps;
    }

    /// Weights that map `inSize` pixels onto `outSize` pixels, pixel centres
    /// aligned ((x + 0.5) * scale - 0.5), the filter widened by the scale
    /// when shrinking and edges clamped. `taps` is rounded up to a multiple
    /// of `tapMultiple` with zero weights; every window start + taps stays
    /// within max(inSize, taps). Throws std::bad_alloc.
    static ResampleWeights build(int inSize, int outSize, int tapMultiple);

    /// build() for the same arguments, made once and shared: a batch of
    /// pictures of one size resampled to one size computes its weights once.
    /// The last few tables made are kept. Throws std::bad_alloc.
    static std::shared_ptr<const ResampleWeights> shared(int inSize, int outSize, int tapMultiple);
};

} // namespace imaging
