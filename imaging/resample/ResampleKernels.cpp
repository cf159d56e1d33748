#include "imaging/resample/ResampleKernels.h"

#include "imaging/resample/ResampleWeights.h"

#include <algorithm>

namespace imaging::resample {

namespace {

constexpr int kW = ResampleWeights::kBits;

// The vertical pass is most of a resampling's work and widens well: builds
// for x86-64 carry AVX-512 and AVX2 copies of it beside the baseline one, and
// the loader picks the best the processor runs. Integer sums are exact, so
// every copy gives the same bytes. Sanitizer builds keep one copy: the
// loader runs the picking code before a sanitizer's runtime is ready.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&                 \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define LUMETRA_VERTICAL_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LUMETRA_VERTICAL_CLONES
#endif

template <int Shift, int Min, int Max, typename Out> inline Out settle(std::int32_t sum) {
    return static_cast<Out>(std::clamp(sum >> Shift, Min, Max));
}

// Accumulates a strip of columns in an array small enough for L1, one
// input row at a time: contiguous loops the compiler turns into SIMD.
template <typename In, typename Out, int Shift, int Min, int Max>
[[gnu::always_inline]] inline void vertical(const In* const* rows, const std::int16_t* weights, int taps,
                                            int count, Out* __restrict out) {
    constexpr int kStrip = 1024;
    alignas(64) std::int32_t acc[kStrip];
    for (int j0 = 0; j0 < count; j0 += kStrip) {
        const int len = std::min(kStrip, count - j0);
        for (int j = 0; j < len; ++j)
            acc[j] = 1 << (Shift - 1);
        for (int k = 0; k < taps; ++k) {
            const std::int32_t w = weights[k];
            if (w == 0)
                continue;
            const In* __restrict in = rows[k] + j0;
            for (int j = 0; j < len; ++j)
                acc[j] += w * in[j];
        }
        Out* __restrict o = out + j0;
        for (int j = 0; j < len; ++j)
            o[j] = settle<Shift, Min, Max, Out>(acc[j]);
    }
}

// A dot product over a multiple of 8 taps: the compiler maps it onto
// multiply-add instructions of 16-bit pairs.
inline std::int32_t dot(const std::int16_t* __restrict w, const std::int16_t* __restrict s, int taps) {
    std::int32_t sum = 0;
    for (int k = 0; k < taps; k += 8)
        for (int j = 0; j < 8; ++j)
            sum += w[k + j] * s[k + j];
    return sum;
}

template <typename Out, int Shift, int Min, int Max>
void horizontal(const std::int16_t* __restrict plane, const std::int32_t* __restrict start,
                const std::int16_t* __restrict weights, int taps, int count, Out* __restrict out) {
    for (int x = 0; x < count; ++x) {
        const std::int32_t sum = dot(weights + static_cast<std::ptrdiff_t>(x) * taps, plane + start[x], taps);
        out[static_cast<std::ptrdiff_t>(x) * 3] = settle<Shift, Min, Max, Out>(sum + (1 << (Shift - 1)));
    }
}

template <typename In>
void split(const In* __restrict row, int width, std::int16_t* __restrict planes, int planeStride) {
    std::int16_t* __restrict r = planes;
    std::int16_t* __restrict g = planes + planeStride;
    std::int16_t* __restrict b = planes + 2 * static_cast<std::ptrdiff_t>(planeStride);
    for (int x = 0; x < width; ++x) {
        r[x] = row[3 * x];
        g[x] = row[3 * x + 1];
        b[x] = row[3 * x + 2];
    }
    for (int x = width; x < planeStride; ++x)
        r[x] = g[x] = b[x] = 0;
}

} // namespace

LUMETRA_VERTICAL_CLONES
void verticalToMid(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int count,
                   std::int16_t* out) {
    vertical<std::uint8_t, std::int16_t, kW - kMidBits, kMidMin, kMidMax>(rows, weights, taps, count, out);
}

LUMETRA_VERTICAL_CLONES
void verticalToByte(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int count,
                    std::uint8_t* out) {
    vertical<std::uint8_t, std::uint8_t, kW, 0, 255>(rows, weights, taps, count, out);
}

LUMETRA_VERTICAL_CLONES
void verticalMidToByte(const std::int16_t* const* rows, const std::int16_t* weights, int taps, int count,
                       std::uint8_t* out) {
    vertical<std::int16_t, std::uint8_t, kW + kMidBits, 0, 255>(rows, weights, taps, count, out);
}

void horizontalToMid(const std::int16_t* plane, const std::int32_t* start, const std::int16_t* weights,
                     int taps, int count, std::int16_t* out) {
    horizontal<std::int16_t, kW - kMidBits, kMidMin, kMidMax>(plane, start, weights, taps, count, out);
}

void horizontalToByte(const std::int16_t* plane, int fractionBits, const std::int32_t* start,
                      const std::int16_t* weights, int taps, int count, std::uint8_t* out) {
    if (fractionBits == 0)
        horizontal<std::uint8_t, kW, 0, 255>(plane, start, weights, taps, count, out);
    else
        horizontal<std::uint8_t, kW + kMidBits, 0, 255>(plane, start, weights, taps, count, out);
}

void splitPlanes(const std::uint8_t* row, int width, std::int16_t* planes, int planeStride) {
    split(row, width, planes, planeStride);
}

void splitPlanes(const std::int16_t* row, int width, std::int16_t* planes, int planeStride) {
    split(row, width, planes, planeStride);
}

} // namespace imaging::resample
