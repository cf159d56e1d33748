// Every re-encoding operation with a strip level leaves the chosen
// metadata out of its results: the location, the camera and owner, or all
// but the orientation, in EXIF, XMP and IPTC alike, read back with exiv2.

#include "BatchFixtures.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace batch_fixtures;
namespace fs = std::filesystem;

// Gathers the EXIF, XMP and IPTC fields of a file into one map. The three kinds cannot clash,
// because exiv2 starts each key with its family name. A key that occurs several times, as IPTC
// keywords may, keeps its last value, so a count is either 0 or 1.
std::map<std::string, std::string> keysOf(const std::string& path) {
    std::map<std::string, std::string> keys;
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    auto image = Exiv2::ImageFactory::open(path);
    // The three containers are filled by this call and would be empty before it.
    image->readMetadata();
    for (const auto& d : image->exifData())
        keys[d.key()] = d.toString();
    for (const auto& d : image->xmpData())
        keys[d.key()] = d.toString();
    for (const auto& d : image->iptcData())
        keys[d.key()] = d.toString();
    return keys;
}

struct StripCase {
    const char* name;
    Operation op;
    int outputFormat; ///< Convert's
    bool exif;        ///< the result carries EXIF
    bool iptc;        ///< the result has a place for IPTC (WebP takes it into the XMP)
};

// The fields of the source and the level from which each goes (0: never).
struct Field {
    const char* key;
    int goesFrom;
    bool exif = false;
    bool iptc = false;
};
// Take Exif.Image.Model with level 2: it must be present at levels 0 and 1 and gone at 2 and 3.
// XMP rows set neither flag and so are checked for each output format.
const Field kFields[] = {
    {"Exif.GPSInfo.GPSLatitude", 1, true},
    {"Xmp.photoshop.City", 1},
    {"Iptc.Application2.City", 1, false, true},
    {"Exif.Image.Model", 2, true},
    {"Exif.Photo.BodySerialNumber", 2, true},
    {"Xmp.dc.creator", 2},
    {"Iptc.Application2.Byline", 2, false, true},
    {"Exif.Photo.DateTimeOriginal", 3, true},
    {"Xmp.dc.rights", 3},
    {"Iptc.Application2.Keywords", 3, false, true},
};

class StripOnWriteFixture : public testing::Test, protected testing_support::PrivateHome {
protected:
    platform::ScriptedUserInterface ui;
};

// TEST_P needs a fixture with a parameter and TEST_F one without, hence two classes with the same
// content.
class StripOnWrite : public testing::TestWithParam<StripCase>, protected testing_support::PrivateHome {
protected:
    platform::ScriptedUserInterface ui;
};

using StripOnWriteUnchanged = StripOnWriteFixture;

// One source holding all the listed fields goes through the operation once per level, and the keys
// of each result are compared with kFields.
TEST_P(StripOnWrite, LeavesOutWhatTheLevelRemoves) {
    const StripCase& c = GetParam();
    const std::string source = dir.file("photo.jpg");
    ASSERT_TRUE(processor_fixtures::writePicture(source, processor_fixtures::patchPicture(), imaging::kFormatJpeg));
    // The # after Orientation makes exiftool take the value as a number instead of a label.
    // Without -overwrite_original it would leave a backup copy beside the photo.
    ASSERT_EQ(platform::runAndWait(
                  "exiftool", {"-q", "-q", "-overwrite_original", "-GPSLatitude=41.15", "-GPSLatitudeRef=N",
                               "-Model=Cam 1", "-SerialNumber=SN1", "-DateTimeOriginal=2021:05:06 07:08:09",
                               "-Orientation#=1", "-XMP-photoshop:City=Porto", "-XMP-dc:Creator=Ana",
                               "-XMP-dc:Rights=(c) Ana", "-IPTC:City=Porto", "-IPTC:By-line=Ana",
                               "-IPTC:Keywords=lake", source}),
              0);
    // Level 0 is the control: every field the format can hold must survive the operation itself,
    // so that a field missing at a higher level is known to be the strip's doing.
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // A folder for each level keeps the four results, made from the same source, apart.
        const std::string out = dir.file("out" + std::to_string(level));
        fs::create_directories(out);
        BatchJob job = makeJob(c.op, {source}, true, out, c.outputFormat);
        job.stripLevel = level;
        run(job, ui);
        ASSERT_EQ(job.processedCount, 1) << job.errorLog;
        // After the run the job's picture entry names the result, no longer the source.
        const auto keys = keysOf(job.pictures[0]);
        for (const Field& f : kFields) {
            // A block the format does not carry would be missing at every level and say nothing
            // about the strip.
            if ((f.exif && !c.exif) || (f.iptc && !c.iptc))
                continue;
            const bool gone = f.goesFrom != 0 && level >= f.goesFrom;
            EXPECT_EQ(keys.count(f.key), gone ? 0u : 1u) << f.key;
        }
        if (c.exif) {
            EXPECT_EQ(keys.count("Exif.Image.Orientation"), 1u) << "the orientation always stays";
        }
    }
}

// A picture the operation leaves as it is still reaches the destination
// without what the batch's results leave out: its copy is cleaned, not
// re-encoded, and the picture itself stays as it was.
TEST_F(StripOnWriteUnchanged, CopyOfAPictureLeftAsItIsIsCleanedToo) {
    const std::string source = dir.file("small.jpg");
    ASSERT_TRUE(
        processor_fixtures::writePicture(source, processor_fixtures::patchPicture(), imaging::kFormatJpeg));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-GPSLatitude=41.15",
                                                "-GPSLatitudeRef=N", "-XMP-photoshop:City=Porto", source}),
              0);
    const std::string out = dir.file("out");
    fs::create_directories(out);
    BatchJob job = makeJob({"Resize", OperationKind::Resize}, {source}, true, out);
    job.customWidth = 4800; // larger than the picture, which is not enlarged
    job.customHeight = 3200;
    job.doNotEnlarge = 1;
    job.stripLevel = 1;
    run(job, ui);
    // A picture left as it is does not count as processed, yet its entry in the job moves on to
    // the copy in the output folder.
    ASSERT_EQ(job.processedCount, 0) << "left as it is";
    ASSERT_EQ(job.pictures[0], out + "/small.jpg");
    const auto copy = keysOf(job.pictures[0]);
    EXPECT_EQ(copy.count("Exif.GPSInfo.GPSLatitude"), 0u);
    EXPECT_EQ(copy.count("Xmp.photoshop.City"), 0u);
    // The source must still have the position; otherwise the missing keys in the copy could come
    // from a fixture that never had them.
    EXPECT_EQ(keysOf(source).count("Exif.GPSInfo.GPSLatitude"), 1u) << "the picture itself is untouched";
}

// A false flag skips the checks for that block; it does not assert that the block is absent. The
// lossless rotation has its own row beside the plain one.
const StripCase kCases[] = {
    {"Resize", {"Resize", OperationKind::Resize}, imaging::kFormatJpeg, true, true},
    {"Rotate", {"Rotate", OperationKind::Rotate}, imaging::kFormatJpeg, true, true},
    {"RotateLossless", {"RotateLossless", OperationKind::Rotate, true}, imaging::kFormatJpeg, true, true},
    {"Effects", {"Effects", OperationKind::Effects}, imaging::kFormatJpeg, true, true},
    {"Caption", {"Caption", OperationKind::CaptionFrame}, imaging::kFormatJpeg, true, true},
    {"Crop", {"Crop", OperationKind::Crop}, imaging::kFormatJpeg, true, true},
    {"ConvertToJpeg", {"Convert", OperationKind::Convert}, imaging::kFormatJpeg, true, true},
    {"ConvertToPng", {"Convert", OperationKind::Convert}, imaging::kFormatPng, false, true},
    {"ConvertToTiff", {"Convert", OperationKind::Convert}, imaging::kFormatTiff, false, true},
    {"ConvertToWebp", {"Convert", OperationKind::Convert}, imaging::kFormatWebp, true, false},
};

// The row's name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Operations, StripOnWrite, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
