// JPEG speed on a 12-megapixel photo-like picture (4000 x 3000, gradients,
// noise and edges, quality 90): full and reduced-scale decoding, encoding,
// header probing and a lossless quarter turn.
//   bench_jpeg                         run the benchmarks
//   bench_jpeg --write-fixture FILE    write the test JPEG (for djpeg runs)
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "imaging/jpeg/JpegTransform.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Sky-like and ground-like gradients, sensor-like noise of a few levels, and
// hard-edged shapes: about what a 12-megapixel camera picture costs to code.
imaging::Image makeBenchPhoto(int width, int height) {
    imaging::Image img = imaging::Image::rgb(width, height);
    // A fixed start value makes the picture repeatable; the unsigned arithmetic below wraps by
    // definition.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = img.row(y);
        // The top two fifths are sky: rows 0 to 1199 of 3000.
        const bool sky = y < height * 2 / 5;
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte of the state, whose bits vary better than the low ones, and maps
            // it to -5 to 5. A byte of 255 leaves 2 after % 11 and gives -3.
            const int noise = static_cast<int>((state >> 24) % 11) - 5;
            int r, g, b;
            if (sky) {
                // Multiplying before dividing keeps the integer gradient from collapsing to zero.
                // At row 1199 of 3000, 60 * 1199 / 3000 is 23, so red has risen from 90 to 113.
                r = 90 + 60 * y / height;
                g = 140 + 50 * y / height;
                b = 230 - 20 * x / width;
            } else {
                r = 70 + 80 * x / width;
                // Green steps through 110, 150 and 190 in 40 x 30 tiles, which puts many small
                // edges into the ground.
                g = 110 + 40 * ((x / 40 + y / 30) % 3);
                b = 50 + 30 * y / height;
            }
            // At 4000 x 3000 the centre is (2000, 1000), so the disc of radius 300 reaches across
            // the horizon at row 1200. The squared distances stay near 8 million at most and fit
            // an int.
            const int dx = x - width / 2, dy = y - height / 3;
            if (dx * dx + dy * dy < 300 * 300) { // a sun-like disc
                r = 250;
                g = 220;
                b = 120;
            }
            // Squares of 250 pixels whose column and row numbers add up to a multiple of 7, such
            // as column 2 and row 5. Inside them, stripes 25 pixels wide alternate between grey 40
            // and 50.
            if ((x / 250 + y / 250) % 7 == 0 && !sky) // buildings
                r = g = b = 40 + 10 * ((x / 25) % 2);
            // One noise value serves all three channels, so it changes brightness more than
            // colour. The largest sum is 250 + 5 = 255, so the clamp matters only if the colours
            // above are changed.
            row[3 * x + 0] = static_cast<std::uint8_t>(std::clamp(r + noise, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(b + noise, 0, 255));
        }
    }
    return img;
}

const imaging::Image& photo() {
    static const imaging::Image img = makeBenchPhoto(4000, 3000);
    return img;
}

const std::vector<std::uint8_t>& photoJpeg() {
    // Encoded once at quality 90 and kept until exit. The decode, probe and transform benchmarks
    // and the fixture option all use these same bytes.
    static const std::vector<std::uint8_t> bytes = [] {
        auto dest = imaging::Dest::openMemory();
        imaging::JpegEncoder::encode(*dest, photo(), 90);
        return dest->takeMemory();
    }();
    return bytes;
}

void BM_Decode(benchmark::State& state) {
    // Fetched before the loop, so that making and encoding the picture on first use is not counted
    // as decoding time.
    const auto& jpeg = photoJpeg();
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        imaging::Image img = imaging::JpegDecoder::decode(jpeg, scale);
        if (img.empty())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.pixels.data());
    }
    // The scale counts eighths: 8 is full size and 4 is half the width and height.
    state.SetLabel(std::to_string(scale) + "/8");
}
BENCHMARK(BM_Decode)->Arg(8)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto dest = imaging::Dest::openMemory();
        // The encoder reports failure as 0, which marks the run as an error instead of giving a
        // misleadingly short time.
        if (imaging::JpegEncoder::encode(*dest, photo(), quality) == 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(dest->memory().data());
    }
}
BENCHMARK(BM_Encode)->Arg(90)->Arg(75)->Unit(benchmark::kMillisecond);

void BM_Probe(benchmark::State& state) {
    const auto& jpeg = photoJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::JpegDecoder::probe(jpeg));
}
BENCHMARK(BM_Probe)->Unit(benchmark::kMicrosecond);

void BM_TransformQuarterTurn(benchmark::State& state) {
    // The turn goes from JPEG bytes to JPEG bytes, so its time can be set against a decode plus an
    // encode.
    const auto& jpeg = photoJpeg();
    for (auto _ : state) {
        auto dest = imaging::Dest::openMemory();
        if (!imaging::JpegTransform::apply(jpeg, *dest, imaging::kJpegTransformRotate90))
            state.SkipWithError("transform failed");
    }
}
BENCHMARK(BM_TransformQuarterTurn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Needs exactly one file name. With the name left out, the option falls through to the
    // benchmark library, is reported as unrecognized and ends the program with 1.
    if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
        // The temporary stream closes at the end of this statement, before the size is printed.
        // Binary mode keeps the bytes unchanged on every platform.
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(photoJpeg().data()),
                   static_cast<std::streamsize>(photoJpeg().size()));
        std::cout << argv[2] << ": " << photoJpeg().size() << " bytes\n";
        return 0;
    }
    // Has to come before the check below, because it removes the flags it knows from argv and
    // leaves only the unknown ones to report.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
