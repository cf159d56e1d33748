/*
 * Times resizing and quarter turns of synthetic pictures, with the bare allocation of a
 * 12-megapixel result as a baseline. The resize cases share one helper, which builds the source
 * and the resampler before the timed loop, so a pass covers only producing and releasing the
 * result. The number given at registration reaches the resampler's constructor or the rotate call
 * unchanged.
 */
#include "imaging/Image.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/pixels/QuickRotate.h"
#include "imaging/resample/Resampler.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

// A photo-like picture: gradients with fine texture, so no pass can skip work.
imaging::Image makePicture(int width, int height) {
    imaging::Image img = imaging::Image::rgb(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = img.row(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // A ramp from left to right plus 0 to 15 of noise. The mask wraps instead of clamping:
            // 254 + 15 = 269 becomes 13.
            row[3 * x] = static_cast<std::uint8_t>((x * 255 / width + (noise >> 28)) & 255);
            // Noise here spans the whole byte, so green wraps often and is much rougher than red.
            row[3 * x + 1] = static_cast<std::uint8_t>((y * 255 / height + (noise >> 24)) & 255);
            // A diagonal ramp that repeats every 256 pixels, with only its lowest two bits
            // disturbed: 100 ^ 3 is 103.
            row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) & 255) ^ (noise >> 30));
        }
    }
    return img;
}

void resize(benchmark::State& state, int inW, int inH, int outW, int outH) {
    const imaging::Image src = makePicture(inW, inH);
    // Reads the benchmark's argument, so each caller has to be registered with an Arg.
    const imaging::Resampler resampler(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        imaging::Image out = resampler.resize(src, outW, outH);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

void BM_Shrink12MpTo1024x768(benchmark::State& state) {
    // Both sizes are 4:3, so the picture shrinks by about 3.9 in each direction.
    resize(state, 4000, 3000, 1024, 768);
}
void BM_Enlarge1024x768To12Mp(benchmark::State& state) {
    resize(state, 1024, 768, 4000, 3000);
}
// The batch's usual case: a JPEG decoded at half scale, then fitted.
void BM_Shrink3MpTo1024x768(benchmark::State& state) {
    resize(state, 2000, 1500, 1024, 768);
}

void BM_QuickRotate12MpClockwise(benchmark::State& state) {
    const imaging::Image src = makePicture(4000, 3000);
    for (auto _ : state) {
        imaging::Image out =
            imaging::quickRotate(src, imaging::RotateDirection::Clockwise, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

// What a fresh 12-megapixel result buffer costs before any pixel is computed.
void BM_Allocate12Mp(benchmark::State& state) {
    for (auto _ : state) {
        // The result has the same dimensions as the enlarging benchmark's, so this time shows how
        // much of that one may be spent on memory alone.
        imaging::Image out = imaging::allocateRgb(4000, 3000);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}

} // namespace

// Wall-clock time is reported and sets the number of passes. By default the library counts the CPU
// time of the main thread, which would miss work done on other threads.
BENCHMARK(BM_Shrink12MpTo1024x768)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shrink3MpTo1024x768)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Enlarge1024x768To12Mp)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_QuickRotate12MpClockwise)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// Registered without an Arg, so its body must not call state.range(0).
BENCHMARK(BM_Allocate12Mp)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
