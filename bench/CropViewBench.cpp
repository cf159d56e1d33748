// The crop view's refit: the decoded picture scaled onto the view's canvas
// and the darkened copy, which happens on every resize of the crop window.
#include "dialogs/crop/CropViewImages.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

imaging::Image makePicture(int width, int height) {
    imaging::Image img = imaging::Image::rgb(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = img.row(y);
        for (int x = 0; x < width * 3; ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[x] = static_cast<std::uint8_t>(((x / 3) * 255 / width + (noise >> 28)) & 255);
        }
    }
    return img;
}

// A 12-megapixel JPEG decoded at 3/8 for a 1280 x 1024 screen, shown in a
// 1000 x 700 view.
void BM_RefitScreenScaleInto1000x700(benchmark::State& state) {
    const imaging::Image decoded = makePicture(1500, 1125);
    for (auto _ : state) {
        auto images = dialogs::buildCropViewImages(decoded, 1000, 700, {33, 0, 966, 700});
        benchmark::DoNotOptimize(images.plain.pixels.data());
    }
}

// The same picture decoded at 6/8 for a 2560-pixel screen at scale 2, in a
// view of 1000 x 700 logical pixels.
void BM_RefitDoubleDensityInto2000x1400(benchmark::State& state) {
    const imaging::Image decoded = makePicture(3000, 2250);
    for (auto _ : state) {
        auto images = dialogs::buildCropViewImages(decoded, 2000, 1400, {67, 0, 1933, 1400});
        benchmark::DoNotOptimize(images.plain.pixels.data());
    }
}

} // namespace

BENCHMARK(BM_RefitScreenScaleInto1000x700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefitDoubleDensityInto2000x1400)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
