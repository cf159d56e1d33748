// How long the previews take on a 12-megapixel photograph (4000 x 3000
// JPEG). The figure that matters is a redraw after a control change, which
// must stay well under 50 ms: the caption dialog's live corner and the
// effects dialog's two views. The others (a picture change, the dialog's
// opening, the full-screen preview) are there to show where the time goes.
//   build/bin/bench_previews --benchmark_counters_tabular=true

#include "dialogs/preview/CaptionPreview.h"
#include "dialogs/preview/EffectViews.h"
#include "dialogs/preview/PreviewPictures.h"
#include "dialogs/preview/ScreenPicture.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The views as the dialogs open on a 1280 x 1024 screen, and that screen.
constexpr imaging::Size kCaptionBox{300, 330};
constexpr imaging::Size kEffectView{318, 214};
constexpr imaging::Size kScreen{1280, 1024};

// Smooth shading, edges and sensor-like noise, as in a photograph.
imaging::Image photoLike(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 2.5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double base =
                110 + 60 * std::sin(x * 0.003) * std::cos(y * 0.004) + ((x / 397 + y / 261) % 2) * 40;
            for (int c = 0; c < 3; ++c) {
                const double v = base + 25 * std::sin((x + 3 * c) * 0.01 + y * 0.002 * (c + 1)) + noise(rng);
                img.row(y)[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    return img;
}

// The photograph as a JPEG file, written once per run.
const std::string& photoFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("lumetra-preview-bench-" + std::to_string(::getpid()) + ".jpg"))
                                  .string();
        auto dest = imaging::IS40_OpenFileDest(p);
        if (!dest || imaging::IS40_WriteJPG(*dest, photoLike(kWidth, kHeight), 90) == 0 ||
            !imaging::IS40_CloseDest(std::move(dest)))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(photoFile(), ec);
        });
        return p;
    }();
    return path;
}

const imaging::Image& decodedPhoto() {
    static const imaging::Image img = dialogs::preview::decodePicture(photoFile());
    return img;
}

engine::CaptionSettings captionSettings() {
    engine::CaptionSettings s;
    s.text = "Copyright YYYY Sample Text";
    s.fontFace = "Liberation Sans";
    s.fontSize = 22;
    s.fontWeight = 700;
    s.inner = {1, 10, 0x000000};
    s.outer = {1, 10, 0xC08000};
    return s;
}

// The caption dialog after a control change: the corner cut-out framed and
// marked again (the margin changes every time, as with its spin bar).
void BM_CaptionPreviewRedraw(benchmark::State& state) {
    dialogs::preview::CaptionPreview preview;
    preview.setPicture(decodedPhoto());
    preview.setBox(kCaptionBox);
    engine::CaptionSettings s = captionSettings();
    preview.setPosition(s.position);
    int step = 0;
    for (auto _ : state) {
        s.marginX = 25 + 5 * (step++ % 4);
        benchmark::DoNotOptimize(preview.render(s, nullptr));
    }
}
BENCHMARK(BM_CaptionPreviewRedraw)->Unit(benchmark::kMillisecond);

// The effects dialog after a control change: the effect on a copy of the
// fitted picture, both views filled.
void BM_EffectViewsRedraw(benchmark::State& state) {
    const imaging::Image before = dialogs::preview::decodeFitted(photoFile(), kEffectView).image;
    engine::EffectSettings s;
    s.effect = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(dialogs::preview::centredInBox(before, kEffectView));
        benchmark::DoNotOptimize(
            dialogs::preview::centredInBox(dialogs::preview::withEffect(before, s), kEffectView));
    }
}
BENCHMARK(BM_EffectViewsRedraw)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// A picture change in the effects dialog: decoded at a reduced scale and fitted to the view.
void BM_EffectViewsPictureChange(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(dialogs::preview::decodeFitted(photoFile(), kEffectView));
}
BENCHMARK(BM_EffectViewsPictureChange)->Unit(benchmark::kMillisecond);

// The caption dialog's opening: the first picture decoded at full size.
void BM_CaptionPictureDecode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(dialogs::preview::decodePicture(photoFile()));
}
BENCHMARK(BM_CaptionPictureDecode)->Unit(benchmark::kMillisecond);

// The full-screen caption preview after a change: composed at full size, then fitted.
void BM_FullScreenCaptionRefresh(benchmark::State& state) {
    const engine::CaptionSettings s = captionSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(dialogs::preview::captionOnScreen(decodedPhoto(), s, nullptr, kScreen));
}
BENCHMARK(BM_FullScreenCaptionRefresh)->Unit(benchmark::kMillisecond);

// The full-screen after view on a change of the panel's value.
void BM_FullScreenEffectRefresh(benchmark::State& state) {
    const imaging::Image fitted = dialogs::preview::decodeFitted(photoFile(), kScreen).image;
    engine::EffectSettings s;
    s.effect = engine::kEffectSepia;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dialogs::preview::centredOnScreen(dialogs::preview::withEffect(fitted, s), kScreen));
}
BENCHMARK(BM_FullScreenEffectRefresh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
