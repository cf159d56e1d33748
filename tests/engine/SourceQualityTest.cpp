// "Same as source" JPEG quality: every re-encoding operation writes a JPEG
// made from a JPEG at the quality the source was saved at, and falls back
// to the chosen level for other sources and results.

#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/CaptionProcessor.h"
#include "engine/ConvertProcessor.h"
#include "engine/CropProcessor.h"
#include "engine/EffectsProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/io/ByteInput.h"
#include "imaging/jpeg/JpegQuality.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using engine::BatchJob;
using engine::OperationKind;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

struct OperationCase {
    const char* name;
    std::function<std::unique_ptr<engine::PictureProcessor>(platform::UserInterface&)> processor;
    std::function<void(BatchJob&)> options;
};

const OperationCase kOperations[] = {
    {"Rotate", [](auto& ui) { return std::make_unique<engine::RotateProcessor>(ui); },
     [](BatchJob& j) { j.rotateAngle = 90; }},
    {"Resize", [](auto& ui) { return std::make_unique<engine::ResizeProcessor>(ui); },
     [](BatchJob& j) {
         j.resizeType = 5;
         j.customWidth = 80;
         j.customHeight = 60;
     }},
    {"Effects", [](auto& ui) { return std::make_unique<engine::EffectsProcessor>(ui); },
     [](BatchJob& j) { j.effects.effect = engine::kEffectGrayscale; }},
    {"Caption", [](auto& ui) { return std::make_unique<engine::CaptionProcessor>(ui); },
     [](BatchJob& j) { j.caption.outer = {1, 4, 0x00FFFFFF}; }},
    {"Crop", [](auto& ui) { return std::make_unique<engine::CropProcessor>(ui); },
     [](BatchJob& j) {
         j.cropEnabled = 1;
         j.cropWidth = 64;
         j.cropHeight = 48;
     }},
    {"Convert", [](auto& ui) { return std::make_unique<engine::ConvertProcessor>(ui); },
     [](BatchJob& j) {
         j.outputFormat = imaging::kFormatJpeg;
         j.skipSameFormat = 0;
     }},
};

class SourceQuality : public ::testing::TestWithParam<OperationCase> {
protected:
    void SetUp() override { fs::create_directories(out); }

    // Runs the operation over `source` and gives the quality its JPEG
    // result was written at.
    std::optional<int> resultQuality(const std::string& source, int chosen, bool fromSource) {
        BatchJob job;
        GetParam().options(job);
        job.pictures = {source};
        job.cropSource = source;
        job.customFolder = out.string();
        job.addSuffix = 1;
        job.jpegQuality = chosen;
        job.jpegQualityFromSource = fromSource ? 1 : 0;
        const auto processor = GetParam().processor(ui);
        if (!processor->processPicture(job, 0))
            return std::nullopt;
        imaging::IS40_ClearJPGOutputMarkers();
        const auto bytes = jpeg_fixtures::readFile(job.pictures[0]);
        return imaging::JpegQuality::ofJpeg(imaging::MemoryInput(bytes));
    }

    std::string makeJpeg(const std::string& name, int quality) {
        const std::string path = dir.file(name);
        auto dest = imaging::Dest::openMemory();
        EXPECT_GT(imaging::JpegEncoder::encode(*dest, jpeg_fixtures::makePhoto(96, 64), quality), 0u);
        jpeg_fixtures::writeFile(path, dest->memory());
        return path;
    }

    TempDir dir;
    fs::path out = dir.path() / "out";
    platform::ScriptedUserInterface ui;
};

// A quality-88 photo comes back at 88, not at the chosen 75; without the
// choice it gets 75 as always.
TEST_P(SourceQuality, AJpegKeepsTheQualityItWasSavedAt) {
    const std::string photo = makeJpeg("photo.jpg", 88);
    EXPECT_EQ(resultQuality(photo, 75, true), 88);
    EXPECT_EQ(resultQuality(photo, 75, false), 75);
    const std::string fine = makeJpeg("fine.jpg", 97);
    EXPECT_EQ(resultQuality(fine, 50, true), 97);
}

INSTANTIATE_TEST_SUITE_P(Operations, SourceQuality, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures that are no JPEG have no quality of their own: a PNG converted
// to JPEG gets the chosen level.
TEST(SourceQualityFallback, OtherSourcesGetTheChosenLevel) {
    TempDir dir;
    const std::string png = dir.file("scan.png");
    ASSERT_TRUE(writePicture(png, jpeg_fixtures::makePhoto(48, 32), imaging::kFormatPng));
    platform::ScriptedUserInterface ui;
    engine::ConvertProcessor processor(ui);
    BatchJob job;
    job.pictures = {png};
    job.outputFormat = imaging::kFormatJpeg;
    job.customFolder = dir.path().string();
    job.jpegQuality = 60;
    job.jpegQualityFromSource = 1;
    ASSERT_TRUE(processor.processPicture(job, 0));
    const auto bytes = jpeg_fixtures::readFile(job.pictures[0]);
    EXPECT_EQ(imaging::JpegQuality::ofJpeg(imaging::MemoryInput(bytes)), 60);
}

} // namespace
