// The pixel work of the Caption & Frame and Effects operations on a
// 12-megapixel photograph (the batch) and on preview-sized cut-outs (each
// redraw of a dialog preview, which should stay well under 50 ms).
//   build/bin/bench_processors

#include "engine/CaptionComposer.h"
#include "engine/PictureEffect.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

namespace {

imaging::Image photoLike(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double base =
                110 + 60 * std::sin(x * 0.011) * std::cos(y * 0.017) + ((x / 97 + y / 61) % 2) * 40;
            for (int c = 0; c < 3; ++c)
                img.row(y)[3 * x + c] = static_cast<std::uint8_t>(
                    std::clamp(base + 25 * std::sin((x + 3 * c) * 0.05), 0.0, 255.0));
        }
    return img;
}

const imaging::Image& twelveMegapixels() {
    static const imaging::Image img = photoLike(4000, 3000);
    return img;
}

const imaging::Image& previewCutOut() {
    static const imaging::Image img = photoLike(320, 240);
    return img;
}

// The dialog's first-run caption with both rings on.
engine::CaptionSettings textCaption(const std::string& text) {
    engine::CaptionSettings s;
    s.text = text;
    s.outer.enabled = 1;
    s.inner.enabled = 1;
    return s;
}

const std::string kLatin = "Copyright 2024 Sample Text";
const std::string kArabic = "\xd8\xba\xd8\xb1\xd9\x88\xd8\xa8 \xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xb3 2024";

void composeText(benchmark::State& state, const imaging::Image& picture, const std::string& text) {
    const engine::CaptionSettings s = textCaption(text);
    for (auto _ : state) {
        engine::CaptionResult r = engine::composeCaption(picture, s, nullptr);
        benchmark::DoNotOptimize(r.canvas.pixels.data());
    }
}

void BM_CaptionText12MP(benchmark::State& state) {
    composeText(state, twelveMegapixels(), kLatin);
}
BENCHMARK(BM_CaptionText12MP)->Unit(benchmark::kMillisecond);

void BM_CaptionArabicText12MP(benchmark::State& state) {
    composeText(state, twelveMegapixels(), kArabic);
}
BENCHMARK(BM_CaptionArabicText12MP)->Unit(benchmark::kMillisecond);

void BM_CaptionGraphic12MP(benchmark::State& state) {
    engine::CaptionSettings s = textCaption("");
    s.markKind = engine::kMarkGraphic;
    const imaging::Image graphic = photoLike(800, 200);
    for (auto _ : state) {
        engine::CaptionResult r = engine::composeCaption(twelveMegapixels(), s, &graphic);
        benchmark::DoNotOptimize(r.canvas.pixels.data());
    }
}
BENCHMARK(BM_CaptionGraphic12MP)->Unit(benchmark::kMillisecond);

void BM_CaptionTextPreview(benchmark::State& state) {
    composeText(state, previewCutOut(), kLatin);
}
BENCHMARK(BM_CaptionTextPreview)->Unit(benchmark::kMicrosecond);

void BM_CaptionArabicTextPreview(benchmark::State& state) {
    composeText(state, previewCutOut(), kArabic);
}
BENCHMARK(BM_CaptionArabicTextPreview)->Unit(benchmark::kMicrosecond);

// Each effect as the processor runs it: a fresh copy of the picture, then
// the effect in place (the copy is timed too, as a preview pays for it).
void applyEffect(benchmark::State& state, const imaging::Image& picture) {
    engine::EffectSettings s;
    s.effect = static_cast<int>(state.range(0));
    s.flipOption = static_cast<int>(state.range(1));
    for (auto _ : state) {
        imaging::Image img = picture;
        benchmark::DoNotOptimize(engine::applyEffect(img, s));
        benchmark::DoNotOptimize(img.pixels.data());
    }
}

void BM_Effect12MP(benchmark::State& state) {
    applyEffect(state, twelveMegapixels());
}
BENCHMARK(BM_Effect12MP)
    ->ArgNames({"effect", "flip"})
    ->Args({0, 0}) // the copy alone
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 1})
    ->Args({8, 2})
    ->Unit(benchmark::kMillisecond);

void BM_EffectPreview(benchmark::State& state) {
    applyEffect(state, previewCutOut());
}
BENCHMARK(BM_EffectPreview)
    ->ArgNames({"effect", "flip"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({8, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
