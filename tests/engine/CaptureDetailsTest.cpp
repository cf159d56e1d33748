/*
 * Checks how the moment a picture was taken and the name of its camera are obtained, first from
 * bare strings and then from real files. The parsing tests feed parseExifTime, parseXmpTime and
 * safeCameraName from tables. The file tests write a picture, tag it with exiv2 or exiftool, set
 * its modification time where that matters, and compare what CaptureDetails::read returns. The
 * last test passes such results on to BuildNewNames, whose counter then follows the moments
 * instead of the order of the list.
 */
#include "engine/CaptureDetails.h"

#include "../imaging/ModernFixtures.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BuildNewNames.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>
#include <sys/time.h>

using engine::CaptureDetails;
using engine::CaptureTime;
using testing_support::TempDir;

namespace {

TEST(CaptureDetailsParsing, ExifAndXmpMoments) {
    // A date with a blank time counts as midnight of that day, while zeros, blanks or a month 13
    // give no moment, which lets a caller turn to another source.
    const std::pair<const char*, std::optional<CaptureTime>> exif[] = {
        {"2021:05:06 07:08:09", CaptureTime{2021, 5, 6, 7, 8, 9}},
        {"2021:05:06 07:08:09\0", CaptureTime{2021, 5, 6, 7, 8, 9}},
        {"2021:05:06         ", CaptureTime{2021, 5, 6, 0, 0, 0}}, // a camera that knew only the day
        {"0000:00:00 00:00:00", std::nullopt},                    // a clock never set
        {"    :  :     :  :  ", std::nullopt},
        {"2021:13:06 07:08:09", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : exif)
        EXPECT_EQ(CaptureDetails::parseExifTime(text), want) << text;
    // The clock time is kept as written: a zone such as +02:00 and fractions of a second are
    // dropped, not converted. Missing parts take their lowest value, so "2021-05" becomes 1 May at
    // 00:00:00. Other separators or month names give no moment.
    const std::pair<const char*, std::optional<CaptureTime>> xmp[] = {
        {"2021-05-06T07:08:09+02:00", CaptureTime{2021, 5, 6, 7, 8, 9}},
        {"2021-05-06T07:08:09.25Z", CaptureTime{2021, 5, 6, 7, 8, 9}},
        {"2021-05-06T07:08", CaptureTime{2021, 5, 6, 7, 8, 0}},
        {"2021-05-06", CaptureTime{2021, 5, 6, 0, 0, 0}},
        {"2021-05", CaptureTime{2021, 5, 1, 0, 0, 0}},
        {"2021", CaptureTime{2021, 1, 1, 0, 0, 0}},
        {"2021/05/06", std::nullopt},
        {"May 2021", std::nullopt},
    };
    for (const auto& [text, want] : xmp)
        EXPECT_EQ(CaptureDetails::parseXmpTime(text), want) << text;
}

TEST(CaptureDetailsParsing, CameraNamesSafeForAFileName) {
    // Reserved characters and brackets turn into one dash each, and neighbouring dashes are not
    // merged: ]< becomes two. Runs of blanks shrink to one, a tab counts as a blank but a newline
    // as a dash, and blanks and dots at the ends go. The limit is 64 bytes, not characters: in the
    // last row byte 64 would be the first half of the two-byte letter, so the cut falls back to
    // 63.
    const std::pair<std::string, std::string> cases[] = {
        {"Canon EOS R6", "Canon EOS R6"},
        {"  NIKON   D850  ", "NIKON D850"},
        {"Cam/One: Pro?", "Cam-One- Pro-"},
        {"[A]<B>|\"C\"*", "-A--B---C--"},
        {"Tab\tand\nline", "Tab and-line"},
        {"..hidden.", "hidden"},
        {"", ""},
        {std::string(70, 'x'), std::string(64, 'x')},
        // 63 ASCII characters and a two-byte one: the cut never halves it.
        {std::string(63, 'y') + "\xc3\xa9" + "z", std::string(63, 'y')},
    };
    for (const auto& [model, want] : cases)
        EXPECT_EQ(CaptureDetails::safeCameraName(model), want) << model;
}

class CaptureDetailsFiles : public ::testing::Test {
protected:
    // A JPEG whose EXIF (and XMP) exiv2 writes: a moment and a camera.
    std::string photo(const std::string& name, const std::string& taken, const std::string& model,
                      const std::string& xmpDate = {}) {
        // An empty argument leaves its tag out altogether, which differs from a tag holding a
        // useless value such as a zeroed date. The picture has to be on disk first, as exiv2 opens
        // the finished file and adds to it.
        const std::string path = dir.file(name);
        EXPECT_TRUE(processor_fixtures::writePicture(path, jpeg_fixtures::makePhoto(16, 16), imaging::kFormatJpeg));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
#pragma GCC diagnostic pop
        if (!taken.empty())
            image->exifData()["Exif.Photo.DateTimeOriginal"] = taken;
        if (!model.empty())
            image->exifData()["Exif.Image.Model"] = model;
        if (!xmpDate.empty())
            image->xmpData()["Xmp.photoshop.DateCreated"] = xmpDate;
        // This rewrites the file and thereby its modification time, so setModified has to come
        // after photo().
        image->writeMetadata();
        return path;
    }
    // Sets access and modification time alike. A failing ASSERT leaves only this helper; the
    // calling test goes on.
    static void setModified(const std::string& path, std::time_t when) {
        const timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
    // Turns a local calendar moment into a time_t. tm counts years from 1900 and months from 0, so
    // 2018 and 3 become 118 and 2.
    static std::time_t localMoment(int y, int mo, int d, int h, int mi, int s) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // -1 lets mktime find out whether summer time applied; a fixed 0 would shift summer
        // moments by an hour in zones that have it.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    TempDir dir;
};

// EXIF first, then XMP, then the file's time; a picture without metadata
// has no camera.
TEST_F(CaptureDetailsFiles, TheMomentComesFromExifElseXmpElseTheFile) {
    // Both kinds of metadata are present with different years, so 2021 in the result proves that
    // EXIF wins over the 2019 of the XMP.
    const auto exif = CaptureDetails::read(photo("exif.jpg", "2021:05:06 07:08:09", "Cam One", "2019-01-01T00:00:00"));
    EXPECT_EQ(exif.taken, (CaptureTime{2021, 5, 6, 7, 8, 9}));
    EXPECT_EQ(exif.camera, "Cam One");

    const auto xmp = CaptureDetails::read(photo("xmp.jpg", "", "", "2019-12-24T18:30:00+01:00"));
    EXPECT_EQ(xmp.taken, (CaptureTime{2019, 12, 24, 18, 30, 0}));
    EXPECT_EQ(xmp.camera, "");

    const std::string png = dir.file("scan.png");
    ASSERT_TRUE(processor_fixtures::writePicture(png, jpeg_fixtures::makePhoto(16, 16), imaging::kFormatPng));
    setModified(png, localMoment(2018, 3, 4, 5, 6, 7));
    const auto plain = CaptureDetails::read(png);
    EXPECT_EQ(plain.taken, (CaptureTime{2018, 3, 4, 5, 6, 7}));
    EXPECT_EQ(plain.camera, "");

    // The EXIF date is present but zeroed. It must count as missing, so that the file's time is
    // used, while the camera of the same block is still read.
    const std::string unset = photo("unset.jpg", "0000:00:00 00:00:00", "Cam Two");
    setModified(unset, localMoment(2017, 1, 2, 3, 4, 5));
    EXPECT_EQ(CaptureDetails::read(unset).taken, (CaptureTime{2017, 1, 2, 3, 4, 5}));
}

// PNG (eXIf, or XMP in iTXt), WebP and TIFF photos, tagged by exiftool.
TEST_F(CaptureDetailsFiles, PngWebpAndTiffPhotos) {
    const struct {
        const char* name;
        int format;
        std::vector<std::string> tags;
        CaptureTime want;
        const char* camera;
    } cases[] = {
        {"exif.png", imaging::kFormatPng, {"-EXIF:DateTimeOriginal=2020:02:03 04:05:06", "-EXIF:Model=Cam P"},
         {2020, 2, 3, 4, 5, 6}, "Cam P"},
        {"xmp.png", imaging::kFormatPng, {"-XMP-photoshop:DateCreated=2019:08:07 06:05:04"}, {2019, 8, 7, 6, 5, 4}, ""},
        {"photo.webp", imaging::kFormatWebp, {"-EXIF:DateTimeOriginal=2021:03:04 05:06:07", "-EXIF:Model=Cam W"},
         {2021, 3, 4, 5, 6, 7}, "Cam W"},
        {"xmp.webp", imaging::kFormatWebp, {"-XMP-photoshop:DateCreated=2018:01:02 03:04:05"}, {2018, 1, 2, 3, 4, 5}, ""},
        {"scan.tif", imaging::kFormatTiff, {"-EXIF:DateTimeOriginal=2017:06:05 04:03:02", "-EXIF:Model=Cam T"},
         {2017, 6, 5, 4, 3, 2}, "Cam T"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(processor_fixtures::writePicture(path, jpeg_fixtures::makePhoto(16, 16), c.format));
        // -q given twice silences warnings too, and -overwrite_original keeps exiftool from
        // leaving a backup copy beside the picture.
        std::vector<std::string> args = {"-q", "-q", "-overwrite_original"};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        args.push_back(path);
        ASSERT_EQ(platform::runAndWait("exiftool", args), 0) << c.name;
        // No wanted moment lies in 2001, so falling back to the file's time would fail the
        // comparison. It is set after exiftool, which rewrites the file.
        setModified(path, localMoment(2001, 1, 1, 0, 0, 0));
        const auto d = CaptureDetails::read(path);
        EXPECT_EQ(d.taken, c.want) << c.name;
        EXPECT_EQ(d.camera, c.camera) << c.name;
    }
}

// A HEIC's EXIF item holds the moment as a JPEG's segment does.
TEST_F(CaptureDetailsFiles, HeifPhotosToo) {
    Exiv2::ExifData exif;
    exif["Exif.Photo.DateTimeOriginal"] = "2022:08:09 10:11:12";
    exif["Exif.Image.Model"] = "Phone 13";
    Exiv2::Blob tiff;
    // exiv2 lays the tags out as a TIFF block, which the HEIF fixture takes as the content of its
    // EXIF item.
    Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
    modern_fixtures::HeifOptions options;
    options.exifTiff.assign(tiff.begin(), tiff.end());
    const auto heic = modern_fixtures::encodeHeif(jpeg_fixtures::makePhoto(32, 32), options);
    // Encoding HEVC depends on the machine's libraries; an empty result means that there is
    // nothing to read.
    if (heic.empty())
        GTEST_SKIP() << "no HEVC encoder";
    jpeg_fixtures::writeFile(dir.file("IMG_0001.heic"), heic);
    const auto d = CaptureDetails::read(dir.file("IMG_0001.heic"));
    EXPECT_EQ(d.taken, (CaptureTime{2022, 8, 9, 10, 11, 12}));
    EXPECT_EQ(d.camera, "Phone 13");
}

// Two cameras' photos, read from their files, renamed Trip_[C]: the counter
// follows the moment each was taken.
TEST_F(CaptureDetailsFiles, TwoCamerasNumberedInTheOrderTheyWereTaken) {
    const std::vector<std::string> pictures = {
        photo("DSC_0100.jpg", "2024:06:01 10:00:00", "NIKON D850"),
        photo("DSC_0101.jpg", "2024:06:01 12:30:00", "NIKON D850"),
        photo("IMG_5000.jpg", "2024:06:01 09:15:00", "iPhone 15"),
        photo("IMG_5001.jpg", "2024:06:01 11:45:00", "iPhone 15"),
    };
    engine::RenameCaptures captures;
    // details runs parallel to pictures: entry i has to describe picture i, so one is added for
    // each picture, in the same order.
    for (const std::string& p : pictures)
        captures.details.push_back(CaptureDetails::read(p));
    captures.takenOrder = true;
    engine::RenameCounter counter;
    const engine::NewNames names =
        engine::BuildNewNames(pictures, "Trip_[C]_[CAM]", engine::RenameCase::Unchanged, counter, captures);
    // The names stay in the order of the pictures and only the numbers follow the clock: 09:15
    // gets 001, 10:00 gets 002, 11:45 gets 003 and 12:30 gets 004.
    EXPECT_EQ(names.names, (std::vector<std::string>{"Trip_002_NIKON D850.jpg", "Trip_004_NIKON D850.jpg",
                                                     "Trip_001_iPhone 15.jpg", "Trip_003_iPhone 15.jpg"}));
}

} // namespace
