// XMP and IPTC through every operation: what exiftool (or libheif) put into
// a source of each format comes out in every result format that can hold
// it, read back with exiv2 (a conversion's EXIF block too, with exiftool);
// the XMP orientation says what the result's EXIF says (1 for pictures
// written upright); WebP and AVIF, which have no place for IPTC, take its
// fields into their XMP.

#include "BatchFixtures.h"
#include "PrivateHome.h"
#include "imaging/codecs/AvifWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace batch_fixtures;
namespace fs = std::filesystem;

const std::vector<std::string> kKeywords{"lake", "dusk"};
constexpr const char* kCamera = "Lumetra Test Camera";
constexpr const char* kTaken = "2024:05:06 07:08:09";

class MetadataCarry : public testing::Test, protected testing_support::PrivateHome {
protected:
    platform::ScriptedUserInterface ui;

    std::string makeSource(const std::string& name, int format, bool iptc, int orientation) {
        const std::string path = dir.file(name);
        if (!makeTaggedPicture(path, format, iptc, orientation))
            return {};
        return path;
    }
};

struct ConvertCase {
    const char* label;
    int from;
    const char* sourceName;
    int to;
};

class ConvertCarries : public MetadataCarry, public testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertCarries, ExifXmpAndIptcWhereTheResultHasAPlace) {
    const ConvertCase& c = GetParam();
    if (c.to == imaging::kFormatAvif && !imaging::AvifWriter::available())
        GTEST_SKIP() << "no AV1 encoder";
    const bool sourceIptc =
        c.from == imaging::kFormatJpeg || c.from == imaging::kFormatPng || c.from == imaging::kFormatTiff;
    const int orientation = c.from == imaging::kFormatJpeg || c.from == imaging::kFormatHeic ? 6 : 0;
    const std::string source = makeSource(c.sourceName, c.from, sourceIptc, orientation);
    if (source.empty())
        GTEST_SKIP() << "no encoder for the source";
    // The camera and the moment taken, in the EXIF block of the formats that keep one beside their pixels.
    const bool sourceExif =
        c.from == imaging::kFormatJpeg || c.from == imaging::kFormatPng || c.from == imaging::kFormatWebp;
    if (sourceExif) {
        ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original",
                                                    std::string("-EXIF:Make=") + kCamera,
                                                    std::string("-EXIF:DateTimeOriginal=") + kTaken, source}),
                  0);
    }

    BatchJob job = makeJob({"Convert", OperationKind::Convert}, {source}, true, dir.file("out"), c.to);
    fs::create_directories(dir.file("out"));
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;

    const ReadBack r = readBack(job.pictures[0]);
    ASSERT_TRUE(r.opened) << job.pictures[0];
    EXPECT_EQ(r.creator, kCreator);
    EXPECT_EQ(r.rights, kRights);
    const bool holdsIptc =
        c.to == imaging::kFormatJpeg || c.to == imaging::kFormatPng || c.to == imaging::kFormatTiff;
    if (sourceIptc && holdsIptc) {
        EXPECT_EQ(r.keywords, kKeywords);
        EXPECT_EQ(r.caption, kCaption);
    } else if (sourceIptc) {
        EXPECT_EQ(r.subjects, kKeywords) << "the IPTC keywords live on in the XMP";
        EXPECT_EQ(r.description, kCaption);
    }
    const bool holdsExif = c.to != imaging::kFormatTiff;
    EXPECT_EQ(exif_fixtures::exiftoolValue(job.pictures[0], "-EXIF:Make -EXIF:DateTimeOriginal"),
              sourceExif && holdsExif ? std::string(kCamera) + "\n" + kTaken : "");
    if (orientation != 0) {
        // A JPEG result of a JPEG keeps the stored pixels and the tag; any
        // other result is upright. HEIF pixels come out of the reader upright.
        const bool kept = c.from == imaging::kFormatJpeg && c.to == imaging::kFormatJpeg;
        EXPECT_EQ(r.xmpOrientation, kept ? "6" : "1");
        if (!r.exifOrientation.empty()) {
            EXPECT_EQ(r.exifOrientation, r.xmpOrientation) << "XMP and EXIF agree";
        }
    }
}

std::vector<ConvertCase> convertCases() {
    struct Format {
        const char* name;
        int code;
        const char* file;
    };
    const Format sources[] = {{"Jpeg", imaging::kFormatJpeg, "photo.jpg"},
                              {"Png", imaging::kFormatPng, "photo.png"},
                              {"Tiff", imaging::kFormatTiff, "photo.tif"},
                              {"Webp", imaging::kFormatWebp, "photo.webp"},
                              {"Heic", imaging::kFormatHeic, "photo.heic"}};
    const Format results[] = {{"Jpeg", imaging::kFormatJpeg, ""},
                              {"Png", imaging::kFormatPng, ""},
                              {"Tiff", imaging::kFormatTiff, ""},
                              {"Webp", imaging::kFormatWebp, ""},
                              {"Avif", imaging::kFormatAvif, ""}};
    static std::vector<std::string> labels;
    labels.clear();
    labels.reserve(25);
    std::vector<ConvertCase> cases;
    for (const Format& s : sources)
        for (const Format& r : results) {
            labels.push_back(std::string(s.name) + "To" + r.name);
            cases.push_back({labels.back().c_str(), s.code, s.file, r.code});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertCarries, testing::ValuesIn(convertCases()),
                         [](const testing::TestParamInfo<ConvertCase>& info) {
                             return std::string(info.param.label);
                         });

class OperationCarries : public MetadataCarry, public testing::WithParamInterface<Operation> {};

// A camera JPEG stored sideways (orientation 6 in EXIF and XMP).
TEST_P(OperationCarries, EveryOperationKeepsTheFieldsAndTellsOneOrientation) {
    const Operation& op = GetParam();
    const std::string source = makeSource("photo.jpg", imaging::kFormatJpeg, true, 6);
    ASSERT_FALSE(source.empty());
    BatchJob job = makeJob(op, {source}, true);
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    const ReadBack r = readBack(job.pictures[0]);
    EXPECT_EQ(r.creator, kCreator);
    EXPECT_EQ(r.rights, kRights);
    EXPECT_EQ(r.keywords, kKeywords);
    EXPECT_EQ(r.caption, kCaption);
    // Rotate writes upright; the others keep the stored pixels under the tag.
    EXPECT_EQ(r.exifOrientation, op.kind == OperationKind::Rotate ? "1" : "6");
    EXPECT_EQ(r.xmpOrientation, r.exifOrientation);

    // An outside reader sees the same.
    EXPECT_EQ(
        exif_fixtures::exiftoolValue(job.pictures[0], "-XMP-dc:Creator -IPTC:Keywords -XMP-tiff:Orientation"),
        std::string(kCreator) + "\nlake, dusk\n" + r.exifOrientation);
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationCarries, testing::ValuesIn(everyOperation()),
                         [](const testing::TestParamInfo<Operation>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MetadataCarry, ReplacingTheSourceKeepsItsMetadataWhateverTheFormat) {
    for (const int format : {imaging::kFormatPng, imaging::kFormatTiff}) {
        const std::string source =
            makeSource(format == imaging::kFormatPng ? "in.png" : "in.tif", format, true, 0);
        BatchJob job = makeJob({"Effects", OperationKind::Effects}, {source}, false);
        run(job, ui);
        ASSERT_EQ(job.pictures[0], source);
        const ReadBack r = readBack(source);
        EXPECT_EQ(r.creator, kCreator) << format;
        EXPECT_EQ(r.keywords, kKeywords) << format;
    }
}

// A PNG's EXIF orientation turns it in viewers as a JPEG's does: it is
// judged as shown and written upright, its block saying so.
TEST_F(MetadataCarry, APngIsTurnedAsItsExifSays) {
    const std::string source = makeSource("sideways.png", imaging::kFormatPng, false, 0);
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-EXIF:Orientation#=6",
                                                std::string("-EXIF:Make=") + kCamera, source}),
              0);
    for (const int to : {imaging::kFormatPng, imaging::kFormatBmp}) {
        BatchJob job = makeJob({"Convert", OperationKind::Convert}, {source}, true, dir.file("out"), to);
        fs::create_directories(dir.file("out"));
        run(job, ui);
        ASSERT_EQ(job.processedCount, 1) << job.errorLog;
        EXPECT_EQ(processor_fixtures::patchGrid(processor_fixtures::readPicture(job.pictures[0])), "DA/EB/FC")
            << to;
        if (to == imaging::kFormatPng) {
            EXPECT_EQ(exif_fixtures::exiftoolValue(job.pictures[0], "-EXIF:Orientation -EXIF:Make"),
                      std::string("1\n") + kCamera);
        }
    }
}

TEST_F(MetadataCarry, FormatsWithoutAPlaceCarryNothingAndDamagedBlocksStayBehind) {
    const std::string source = makeSource("photo.jpg", imaging::kFormatJpeg, true, 0);
    BatchJob job = makeJob({"Convert", OperationKind::Convert}, {source}, true, {}, imaging::kFormatBmp);
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1);
    EXPECT_EQ(processor_fixtures::patchGrid(processor_fixtures::readPicture(job.pictures[0])), "ABC/DEF");

    // A JPEG whose XMP segment is no XMP: the picture is converted, the
    // damage not passed on.
    auto bytes = jpeg_fixtures::readFile(source);
    const auto header = imaging::JpegHeader::parse(bytes);
    ASSERT_TRUE(header);
    for (const auto& s : header->segments())
        if (s.code == 0xE1 && s.payload.size() > 40 && s.payload[0] == 'h')
            for (std::size_t i = 29; i < s.payload.size(); ++i)
                bytes[s.offset + 4 + i] = '<';
    jpeg_fixtures::writeFile(dir.file("damaged.jpg"), bytes);
    BatchJob damaged = makeJob({"Convert", OperationKind::Convert}, {dir.file("damaged.jpg")}, true, {},
                               imaging::kFormatPng);
    run(damaged, ui);
    ASSERT_EQ(damaged.processedCount, 1);
    const ReadBack r = readBack(damaged.pictures[0]);
    EXPECT_TRUE(r.creator.empty());
    EXPECT_EQ(r.keywords, kKeywords) << "the sound IPTC still travels";
}

} // namespace
