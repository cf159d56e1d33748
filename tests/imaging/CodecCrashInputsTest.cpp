// Every file in crash-inputs/ once crashed, hung or over-allocated a reader.
// Each must now fail or succeed cleanly in every reader, whatever its format,
// without taking the memory its header claims.

#include "imaging/codecs/BmpReader.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/PcxReader.h"
#include "imaging/codecs/PngReader.h"
#include "imaging/codecs/TgaReader.h"
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/WebpReader.h"
#include "imaging/metadata/MetadataStripper.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>

namespace {

TEST(CodecCrashInputsTest, EveryReaderReturnsCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LUMETRA_CRASH_INPUTS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const codec_test::Bytes b = codec_test::readFile(entry.path().string());
        (void)imaging::FormatDetection::guess(b);
        (void)imaging::BmpReader::read(b);
        (void)imaging::PcxReader::read(b);
        (void)imaging::PngReader::read(b);
        (void)imaging::TgaReader::read(b);
        (void)imaging::TiffReader::dims(b);
        (void)imaging::TiffReader::read(b, 24);
        imaging::Palette palette;
        (void)imaging::TiffReader::read(b, 1, &palette);
        (void)imaging::WebpReader::read(b);
        (void)imaging::HeifReader::read(imaging::MemoryInput(b));
        (void)imaging::HeifReader::exif(imaging::MemoryInput(b));
        for (const imaging::FormatCode format : {imaging::kFormatJpeg, imaging::kFormatPng, imaging::kFormatTiff,
                                                 imaging::kFormatWebp, imaging::kFormatHeic})
            for (const auto level : {imaging::StripLevel::Location, imaging::StripLevel::All})
                (void)imaging::MetadataStripper::strip(b, format, level);
        ++files;
    }
    EXPECT_GT(files, 0);
    // Several of them are a few hundred bytes claiming hundreds of megabytes
    // (a PNG text chunk, a HEIF grid, an AVIF picture): none may get them.
    // Each test runs in its own process, so the peak is this test's.
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "peak resident memory in KiB";
}

} // namespace
