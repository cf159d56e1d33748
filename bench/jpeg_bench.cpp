// JPEG speed on a 12-megapixel photo-like picture (4000 x 3000, gradients,
// noise and edges, quality 90): full and reduced-scale decoding, encoding,
// header probing and a lossless quarter turn.
//   bench_jpeg                         run the benchmarks
//   bench_jpeg --write-fixture FILE    write the test JPEG (for djpeg runs)
#include "imaging/Dest.h"
#include "imaging/JpegDecoder.h"
#include "imaging/JpegEncoder.h"
#include "imaging/JpegTransform.h"
#include "tests/imaging/JpegFixtures.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>

namespace {

const imaging::Image& photo() {
    static const imaging::Image img = jpeg_fixtures::makePhoto(4000, 3000);
    return img;
}

const std::vector<std::uint8_t>& photoJpeg() {
    static const std::vector<std::uint8_t> bytes = [] {
        auto dest = imaging::Dest::openMemory();
        imaging::JpegEncoder::encode(*dest, photo(), 90);
        return dest->takeMemory();
    }();
    return bytes;
}

void BM_Decode(benchmark::State& state) {
    const auto& jpeg = photoJpeg();
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        imaging::Image img = imaging::JpegDecoder::decode(jpeg, scale);
        if (img.empty())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.pixels.data());
    }
    state.SetLabel(std::to_string(scale) + "/8");
}
BENCHMARK(BM_Decode)->Arg(8)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto dest = imaging::Dest::openMemory();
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
    if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
        jpeg_fixtures::writeFile(argv[2], photoJpeg());
        std::cout << argv[2] << ": " << photoJpeg().size() << " bytes\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
