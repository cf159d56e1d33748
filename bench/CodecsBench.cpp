// Encoding and decoding speed and size of the codecs on a photo-like
// picture: the basis for the PNG zlib level and the TIFF compression chosen.
//   build/bin/bench_codecs --benchmark_counters_tabular=true

#include "imaging/codecs/BmpReader.h"
#include "imaging/io/Dest.h"
#include "imaging/codecs/PngReader.h"
#include "imaging/codecs/PngWriter.h"
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/TiffWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Smooth shading, edges and sensor-like noise, as in a photograph.
imaging::Image photoLike(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    // The fixed seed gives the same noise on each run, so byte counts from different runs can be
    // compared.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 2.5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sine product moves the base between 50 and 170, and alternate tiles of 97 x 61
            // pixels gain 40 for hard edges. At (97, 0) the sum is 1 + 0 and the tile is bright;
            // at (97, 61) it is 2 and the tile is not.
            const double base = 110 + 60 * std::sin(x * 0.011) * std::cos(y * 0.017) + ((x / 97 + y / 61) % 2) * 40;
            for (int c = 0; c < 3; ++c) {
                // Phase and slope depend on the channel, and each channel draws its own noise, so
                // the three are related but not equal.
                const double v = base + 25 * std::sin((x + 3 * c) * 0.05 + y * 0.003 * (c + 1)) + noise(rng);
                // The clamp must come before the cast, because converting a double outside 0 to
                // 255 to a byte is undefined.
                img.row(y)[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    return img;
}

const imaging::Image& picture() {
    // Built on the first call and then shared by the benchmarks, so they all code the same pixels.
    static const imaging::Image img = photoLike(1600, 1200);
    return img;
}

void BM_PngWrite(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // A new destination for each pass keeps the output of one pass from adding to the next;
        // its setup is part of the measured time.
        auto dest = imaging::Dest::openMemory();
        bytes = imaging::PngWriter::write(*dest, picture(), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(bytes);
    }
    // The size from the last pass, reported as a plain value and not as a rate or an average.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngWrite)->Arg(1)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_TiffWrite(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto dest = imaging::Dest::openMemory();
        bytes = imaging::TiffWriter::write(*dest, picture(), nullptr, static_cast<int>(state.range(0)), nullptr);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
// 1 none, 5 LZW, 8 Deflate, 32773 PackBits (LZW and Deflate with predictor).
BENCHMARK(BM_TiffWrite)->Arg(1)->Arg(5)->Arg(8)->Arg(32773)->Unit(benchmark::kMillisecond);

void BM_PngRead(benchmark::State& state) {
    auto dest = imaging::Dest::openMemory();
    // Encoding stays outside the loop so that only reading is timed. The destination has to live
    // until the loop ends, since each pass reads its memory.
    imaging::PngWriter::write(*dest, picture());
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::PngReader::read(dest->memory()));
}
BENCHMARK(BM_PngRead)->Unit(benchmark::kMillisecond);

void BM_TiffRead(benchmark::State& state) {
    auto dest = imaging::Dest::openMemory();
    imaging::TiffWriter::write(*dest, picture(), nullptr, static_cast<int>(state.range(0)), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::TiffReader::read(dest->memory()));
}
BENCHMARK(BM_TiffRead)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
