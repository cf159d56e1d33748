// How much sharpness a reduced JPEG decode costs a resize. The reference is
// each photograph decoded at full size and shrunk with the Lanczos-3
// resampler; every rule for the decode scale is scored by the SSIM (on
// luma, 11 x 11 Gaussian window) of its result against that reference, and
// timed.
//
//   bench_resize_quality WIDTH HEIGHT PHOTO.jpg...
//       per photograph and rule: SSIM and milliseconds of decode + resize
//       into the WIDTH x HEIGHT box (aspect kept); then each rule's worst
//       SSIM and mean time.
//   bench_resize_quality --ssim PHOTO.jpg RESULT
//       the SSIM of RESULT (a picture another tool made from PHOTO) against
//       the reference at RESULT's size.

#include "imaging/IS40Files.h"
#include "imaging/IS40Pixels.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/Image.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using imaging::Image;
using imaging::JpegDecoder;

struct Rule {
    const char* name;
    int (*scale)(int width, int height, int targetWidth, int targetHeight);
};

// The smallest eighth whose decode covers the box, 3/8, 5/8, 6/8 and 7/8
// included.
int anyEighth(int w, int h, int tw, int th) {
    return JpegDecoder::scaleForTarget(w, h, tw, th);
}

// Only 1/8, 1/4, 1/2 and 1/1: the scales whose reduced IDCT averages whole
// pixels.
int powerOfTwo(int w, int h, int tw, int th) {
    for (int m : {1, 2, 4})
        if (JpegDecoder::scaledLength(w, m) >= tw && JpegDecoder::scaledLength(h, m) >= th)
            return m;
    return 8;
}

// Any eighth, the decode at least 1.25 times the box.
int anyEighthQuarterMore(int w, int h, int tw, int th) {
    return JpegDecoder::scaleForTarget(w, h, (tw * 5 + 3) / 4, (th * 5 + 3) / 4);
}

// Any eighth, but the decode at least 1.5 times the box, so the resampler
// always shrinks by a real margin.
int anyEighthWithMargin(int w, int h, int tw, int th) {
    return JpegDecoder::scaleForTarget(w, h, (tw * 3 + 1) / 2, (th * 3 + 1) / 2);
}

// The product's rule: a scale with a SIMD inverse DCT, the decode at least
// 1.8 times the box.
int product(int w, int h, int tw, int th) {
    return JpegDecoder::scaleForShrinking(w, h, tw, th);
}

// Any eighth, the decode at least twice the box.
int anyEighthTwice(int w, int h, int tw, int th) {
    return JpegDecoder::scaleForTarget(w, h, tw * 2, th * 2);
}

// The smallest fast scale leaving the resampler at least `margin` times the
// box.
template <int MarginTenths> int fastWithMarginOf(int w, int h, int tw, int th) {
    for (int m : {1, 2, 4})
        if (JpegDecoder::scaledLength(w, m) * 10 >= tw * MarginTenths &&
            JpegDecoder::scaledLength(h, m) * 10 >= th * MarginTenths)
            return m;
    return 8;
}

const Rule kRules[] = {{"any-eighth", anyEighth},
                       {"power-of-two", powerOfTwo},
                       {"eighth>=1.25x", anyEighthQuarterMore},
                       {"eighth>=1.5x", anyEighthWithMargin},
                       {"eighth>=2x", anyEighthTwice},
                       {"fast>=1.5x", fastWithMarginOf<15>},
                       {"fast>=2x", fastWithMarginOf<20>},
                       {"product: fast>=1.8x", product}};

std::vector<float> luma(const Image& img) {
    std::vector<float> y(static_cast<std::size_t>(img.width) * img.height);
    for (int r = 0; r < img.height; ++r) {
        const std::uint8_t* p = img.row(r);
        for (int x = 0; x < img.width; ++x, p += 3)
            y[static_cast<std::size_t>(r) * img.width + x] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    return y;
}

// Separable Gaussian blur (sigma 1.5, radius 5), edges clamped.
std::vector<float> blur(const std::vector<float>& in, int w, int h) {
    float k[11];
    float sum = 0;
    for (int i = -5; i <= 5; ++i)
        sum += k[i + 5] = std::exp(-(i * i) / (2 * 1.5f * 1.5f));
    for (float& v : k)
        v /= sum;
    std::vector<float> tmp(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -5; i <= 5; ++i)
                acc += k[i + 5] * in[static_cast<std::size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
            tmp[static_cast<std::size_t>(y) * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -5; i <= 5; ++i)
                acc += k[i + 5] * tmp[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            out[static_cast<std::size_t>(y) * w + x] = acc;
        }
    return out;
}

double ssim(const Image& a, const Image& b) {
    const int w = a.width, h = a.height;
    const std::vector<float> x = luma(a), y = luma(b);
    std::vector<float> xx(x.size()), yy(x.size()), xy(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
        xy[i] = x[i] * y[i];
    }
    const auto mx = blur(x, w, h), my = blur(y, w, h), sxx = blur(xx, w, h), syy = blur(yy, w, h),
               sxy = blur(xy, w, h);
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double vx = sxx[i] - mx[i] * mx[i], vy = syy[i] - my[i] * my[i], cxy = sxy[i] - mx[i] * my[i];
        total += ((2 * mx[i] * my[i] + c1) * (2 * cxy + c2)) /
                 ((mx[i] * mx[i] + my[i] * my[i] + c1) * (vx + vy + c2));
    }
    return total / static_cast<double>(x.size());
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (platform::readRegularFile(path, std::size_t{1} << 30, bytes) != platform::FileError::None) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return bytes;
}

void fitBox(int w, int h, int boxW, int boxH, int& tw, int& th) {
    const double s = std::min(static_cast<double>(boxW) / w, static_cast<double>(boxH) / h);
    tw = std::max(1, static_cast<int>(std::lround(w * s)));
    th = std::max(1, static_cast<int>(std::lround(h * s)));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int compareOne(const std::string& photo, const std::string& result) {
    const auto jpeg = readAll(photo);
    auto src = imaging::IS40_OpenFileSource(result);
    const auto candidate = src ? imaging::IS40_ReadImage(*src) : std::nullopt;
    if (!candidate) {
        std::fprintf(stderr, "cannot decode %s\n", result.c_str());
        return 1;
    }
    const Image reference =
        imaging::IS40_ResizeImage(JpegDecoder::decode(jpeg), candidate->width, candidate->height);
    std::printf("%.4f\n", ssim(*candidate, reference));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--ssim")
        return compareOne(argv[2], argv[3]);
    if (argc < 4) {
        std::fputs("usage: bench_resize_quality WIDTH HEIGHT PHOTO.jpg...\n"
                   "       bench_resize_quality --ssim PHOTO.jpg RESULT\n",
                   stderr);
        return 2;
    }
    const int boxW = std::atoi(argv[1]);
    const int boxH = std::atoi(argv[2]);
    constexpr std::size_t kRuleCount = std::size(kRules);
    double worst[kRuleCount];
    double time[kRuleCount] = {};
    std::fill(std::begin(worst), std::end(worst), 1.0);
    std::printf("%-28s", "photograph");
    for (const Rule& r : kRules)
        std::printf(" %22s", r.name);
    std::printf("\n");
    for (int i = 3; i < argc; ++i) {
        const auto jpeg = readAll(argv[i]);
        const Image full = JpegDecoder::decode(jpeg);
        int tw = 0, th = 0;
        fitBox(full.width, full.height, boxW, boxH, tw, th);
        const Image reference = imaging::IS40_ResizeImage(full, tw, th);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28.28s", name.c_str());
        for (std::size_t r = 0; r < kRuleCount; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const int m = kRules[r].scale(full.width, full.height, tw, th);
            const Image out = imaging::IS40_ResizeImage(JpegDecoder::decode(jpeg, m), tw, th);
            const double ms = millisecondsSince(start);
            const double s = ssim(out, reference);
            worst[r] = std::min(worst[r], s);
            time[r] += ms;
            std::printf("   %d/8 %.4f %6.1f ms", m, s, ms);
        }
        std::printf("\n");
    }
    std::printf("%-28s", "worst SSIM, mean time");
    for (std::size_t r = 0; r < kRuleCount; ++r)
        std::printf("       %.4f %6.1f ms", worst[r], time[r] / (argc - 3));
    std::printf("\n");
    return 0;
}
