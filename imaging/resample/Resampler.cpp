#include "imaging/resample/Resampler.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/ParallelFor.h"
#include "imaging/resample/ResampleKernels.h"
#include "imaging/resample/ResampleWeights.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

using resample::kMidBits;

// Below this many multiply-adds a second thread costs more than it saves.
constexpr double kThreadedWork = 4e6;
// Horizontal weights come in groups of 8 for the multiply-add instructions.
constexpr int kTapGroup = 8;
constexpr double kHorizontalWeight = 3.0;
// The horizontal-first ring holds one filtered row per vertical tap; past
// this size the vertical-first order, whose scratch is a single row, is used.
constexpr double kMaxRingBytes = 64.0 * 1024 * 1024;

struct Plan {
    const Image& src;
    Image& dst;
    const ResampleWeights* xw; ///< null when the width stays
    const ResampleWeights* yw; ///< null when the height stays
    int planeStride = 0;       ///< samples per channel plane of a row
};

std::size_t rowSamples(int width) {
    return static_cast<std::size_t>(width) * 3;
}

// Filters one row horizontally from its three planes into `out` (interleaved).
void horizontalRow(const Plan& p, const std::int16_t* planes, int fractionBits, std::uint8_t* out) {
    for (int c = 0; c < 3; ++c)
        resample::horizontalToByte(planes + static_cast<std::ptrdiff_t>(c) * p.planeStride, fractionBits,
                                   p.xw->start.data(), p.xw->weights.data(), p.xw->taps, p.dst.width,
                                   out + c);
}

void widthOnly(const Plan& p, int y0, int y1) {
    std::vector<std::int16_t> planes(static_cast<std::size_t>(p.planeStride) * 3);
    for (int y = y0; y < y1; ++y) {
        resample::splitPlanes(p.src.row(y), p.src.width, planes.data(), p.planeStride);
        horizontalRow(p, planes.data(), 0, p.dst.row(y));
    }
}

void heightOnly(const Plan& p, int y0, int y1) {
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(p.yw->taps));
    for (int y = y0; y < y1; ++y) {
        const int first = p.yw->start[static_cast<std::size_t>(y)];
        for (int k = 0; k < p.yw->taps; ++k)
            rows[static_cast<std::size_t>(k)] = p.src.row(first + k);
        resample::verticalToByte(rows.data(), p.yw->of(y), p.yw->taps,
                                 static_cast<int>(rowSamples(p.src.width)), p.dst.row(y));
    }
}

// Vertical pass first: each output row comes from the source rows it needs,
// through one scratch row that stays in cache.
void verticalFirst(const Plan& p, int y0, int y1) {
    const int samples = static_cast<int>(rowSamples(p.src.width));
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(p.yw->taps));
    std::vector<std::int16_t> mid(static_cast<std::size_t>(samples));
    std::vector<std::int16_t> planes(static_cast<std::size_t>(p.planeStride) * 3);
    for (int y = y0; y < y1; ++y) {
        const int first = p.yw->start[static_cast<std::size_t>(y)];
        for (int k = 0; k < p.yw->taps; ++k)
            rows[static_cast<std::size_t>(k)] = p.src.row(first + k);
        resample::verticalToMid(rows.data(), p.yw->of(y), p.yw->taps, samples, mid.data());
        resample::splitPlanes(mid.data(), p.src.width, planes.data(), p.planeStride);
        horizontalRow(p, planes.data(), kMidBits, p.dst.row(y));
    }
}

// Horizontal pass first: source rows filtered horizontally go into a ring
// of as many rows as the vertical filter has taps; as the output moves down,
// the window start never moves back, so each source row is filtered once.
void horizontalFirst(const Plan& p, int y0, int y1) {
    const int taps = p.yw->taps;
    const std::size_t samples = rowSamples(p.dst.width);
    std::vector<std::int16_t> ring(samples * static_cast<std::size_t>(taps));
    std::vector<std::int16_t> planes(static_cast<std::size_t>(p.planeStride) * 3);
    std::vector<const std::int16_t*> rows(static_cast<std::size_t>(taps));
    auto slot = [&](int sourceRow) {
        return ring.data() + static_cast<std::size_t>(sourceRow % taps) * samples;
    };

    int next = p.yw->start[static_cast<std::size_t>(y0)];
    for (int y = y0; y < y1; ++y) {
        const int first = p.yw->start[static_cast<std::size_t>(y)];
        next = std::max(next, first);
        for (; next < first + taps; ++next) {
            resample::splitPlanes(p.src.row(next), p.src.width, planes.data(), p.planeStride);
            std::int16_t* out = slot(next);
            for (int c = 0; c < 3; ++c)
                resample::horizontalToMid(planes.data() + static_cast<std::ptrdiff_t>(c) * p.planeStride,
                                          p.xw->start.data(), p.xw->weights.data(), p.xw->taps, p.dst.width,
                                          out + c);
        }
        for (int k = 0; k < taps; ++k)
            rows[static_cast<std::size_t>(k)] = slot(first + k);
        resample::verticalMidToByte(rows.data(), p.yw->of(y), taps, static_cast<int>(samples), p.dst.row(y));
    }
}

void copyRows(const Image& src, Image& dst) {
    for (int y = 0; y < src.height; ++y)
        std::memcpy(dst.row(y), src.row(y), rowSamples(src.width));
}

} // namespace

Resampler::Resampler(int threads) : threads_(threads > 0 ? threads : defaultThreadCount()) {}

Image Resampler::resize(const Image& source, int width, int height) const {
    if (!isValidRgb(source) || width <= 0 || height <= 0) {
        setLastError(Error::BadParameter);
        return {};
    }
    Image dst = allocateRgb(width, height);
    if (dst.empty())
        return {};
    if (width == source.width && height == source.height) {
        copyRows(source, dst);
        setLastError(Error::None);
        return dst;
    }

    try {
        // An axis that keeps its size needs no pass at all: Lanczos at
        // whole-pixel offsets is the identity.
        std::shared_ptr<const ResampleWeights> xw, yw;
        if (width != source.width)
            xw = ResampleWeights::shared(source.width, width, kTapGroup);
        if (height != source.height)
            yw = ResampleWeights::shared(source.height, height, 1);
        Plan plan{source, dst, xw.get(), yw.get(), std::max(source.width, xw ? xw->taps : 0)};

        const double inW = source.width, inH = source.height, outW = width, outH = height;
        const double tx = xw ? xw->taps : 0, ty = yw ? yw->taps : 0;
        void (*pass)(const Plan&, int, int) = nullptr;
        double work = 0;
        if (!plan.yw) {
            pass = widthOnly;
            work = outH * outW * tx * 3;
        } else if (!plan.xw) {
            pass = heightOnly;
            work = outH * inW * ty * 3;
        } else {
            // A horizontal multiply-add costs about three vertical ones:
            // dot products end in a reduction, vertical sums run wide.
            const double verticalCost = outH * inW * 3 * (ty + 1) + outH * outW * 3 * tx * kHorizontalWeight;
            const double horizontalCost =
                inH * (outW * 3 * tx * kHorizontalWeight + inW * 3) + outH * outW * 3 * ty;
            const double ringBytes = ty * outW * 3 * sizeof(std::int16_t);
            pass =
                verticalCost <= horizontalCost || ringBytes > kMaxRingBytes ? verticalFirst : horizontalFirst;
            work = std::min(verticalCost, horizontalCost);
        }

        std::atomic<bool> outOfMemory{false};
        parallelFor(height, work < kThreadedWork ? 1 : threads_, [&](int y0, int y1) {
            try {
                pass(plan, y0, y1);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
        if (outOfMemory) {
            setLastError(Error::OutOfMemory);
            return {};
        }
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return {};
    }
    setLastError(Error::None);
    return dst;
}

} // namespace imaging
