#include "imaging/resample/ResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <numbers>

namespace imaging {

namespace {

constexpr double kLobes = 3.0;

double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    if (x <= -kLobes || x >= kLobes)
        return 0.0;
    return sinc(x) * sinc(x / kLobes);
}

struct Key {
    int inSize, outSize, tapMultiple;
    friend bool operator==(const Key&, const Key&) = default;
};

// Enough for both axes of a few sizes in turn (pictures of a camera in both
// orientations, say); a table of a large picture is a few megabytes.
constexpr std::size_t kKept = 8;

} // namespace

std::shared_ptr<const ResampleWeights> ResampleWeights::shared(int inSize, int outSize, int tapMultiple) {
    static std::mutex mutex;
    static std::list<std::pair<Key, std::shared_ptr<const ResampleWeights>>> kept; // most recent first
    const Key key{inSize, outSize, tapMultiple};
    {
        const std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->first == key) {
                kept.splice(kept.begin(), kept, it);
                return it->second;
            }
    }
    // Built outside the lock: workers on other sizes need not wait.
    auto table = std::make_shared<const ResampleWeights>(build(inSize, outSize, tapMultiple));
    const std::lock_guard lock(mutex);
    kept.emplace_front(key, table);
    if (kept.size() > kKept)
        kept.pop_back();
    return table;
}

ResampleWeights ResampleWeights::build(int inSize, int outSize, int tapMultiple) {
    const double scale = static_cast<double>(inSize) / outSize;
    // Shrinking stretches the kernel over more input pixels: that is the
    // low-pass filter that keeps fine detail from aliasing.
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;

    int taps = std::min(static_cast<int>(std::ceil(support)) * 2 + 1, inSize);
    taps = (taps + tapMultiple - 1) / tapMultiple * tapMultiple;
    const int span = std::max(inSize, taps);

    ResampleWeights table;
    table.taps = taps;
    table.start.resize(static_cast<std::size_t>(outSize));
    table.weights.assign(static_cast<std::size_t>(outSize) * static_cast<std::size_t>(taps), 0);

    std::vector<double> contribution(static_cast<std::size_t>(taps));
    for (int out = 0; out < outSize; ++out) {
        const double centre = (out + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - support)) + 1;
        const int last = static_cast<int>(std::ceil(centre + support)) - 1;
        // The window holds every clamped input index this pixel touches.
        const int lo = std::clamp(first, 0, inSize - 1);
        const int windowStart = std::clamp(lo, 0, span - taps);
        std::fill(contribution.begin(), contribution.end(), 0.0);

        double sum = 0.0;
        for (int i = first; i <= last; ++i) {
            const double w = lanczos3((i - centre) / stretch);
            if (w == 0.0)
                continue;
            // Pixels beyond an edge repeat the edge pixel: no dark borders.
            const int clamped = std::clamp(i, 0, inSize - 1);
            contribution[static_cast<std::size_t>(clamped - windowStart)] += w;
            sum += w;
        }
        if (sum == 0.0) {
            contribution[static_cast<std::size_t>(
                std::clamp(static_cast<int>(std::lround(centre)), 0, inSize - 1) - windowStart)] = 1.0;
            sum = 1.0;
        }

        // Rounding the running total, not each weight, makes the integer
        // weights sum to exactly 1 << kBits and keeps every weight within one
        // unit of its true value, even with thousands of taps.
        const double one = static_cast<double>(1 << kBits);
        std::int16_t* w =
            table.weights.data() + static_cast<std::size_t>(out) * static_cast<std::size_t>(taps);
        double running = 0.0;
        long previous = 0;
        for (int k = 0; k < taps; ++k) {
            running += contribution[static_cast<std::size_t>(k)];
            const long rounded = k + 1 == taps ? (1L << kBits) : std::lround(running / sum * one);
            w[k] = static_cast<std::int16_t>(rounded - previous);
            previous = rounded;
        }
        table.start[static_cast<std::size_t>(out)] = windowStart;
    }
    return table;
}

} // namespace imaging
