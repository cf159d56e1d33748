/*
 * Builds small pictures in several formats, tags them with known metadata, strips them at each
 * level and compares what is left with what a table says should be. The readers and writers of the
 * metadata are outside tools, exiv2, libheif and exiftool, so the stripper is not judged by its
 * own parsing. The main test runs once per format: tag, read back to prove the fixture is
 * complete, strip, read back again, then compare fields, profile, thumbnail and pixels. The later
 * tests cover what one format does differently, such as PNG text chunks, WebP header flags and XMP
 * namespaces, as well as damaged input.
 */
#include "imaging/metadata/MetadataStripper.h"

#include "CodecTestSupport.h"
#include "ExifFixtures.h"
#include "IccFixtures.h"
#include "JpegFixtures.h"
#include "ModernFixtures.h"
#include "TempDir.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/io/Source.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "imaging/jpeg/JpegHeader.h"
#include "platform/process/ProcessLauncher.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using imaging::MetadataStripper;
using imaging::StripLevel;
using testing_support::TempDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

// What exiv2, independent of the code under test, reads back from a file.
struct Readback {
    // One value per key: where a key occurs more than once, as IPTC allows, the last one read
    // stays.
    std::map<std::string, std::string> values; ///< every EXIF, XMP and IPTC key with its text
    Bytes icc;
    // Stays false for HEIF files, whose reader does not look for a thumbnail; their format cases
    // expect none.
    bool thumbnail = false;
};

// The keys have the form "Exif.Group.Tag", the same spelling the field table uses to look them up.
void addExif(Readback& r, const Exiv2::ExifData& exif) {
    for (const auto& d : exif)
        r.values[d.key()] = d.value().toString();
}
void addXmp(Readback& r, const Exiv2::XmpData& xmp) {
    for (const auto& d : xmp)
        r.values[d.key()] = d.value().toString();
}

// exiv2 0.27 does not find the items of a HEIF file: libheif finds them,
// exiv2 reads what they hold.
Readback readBackHeif(const Bytes& file) {
    // Returned empty if libheif cannot open the file. The test notices, as it first requires every
    // expected field to be there.
    Readback r;
    heif_context* ctx = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    // The context reads straight from the caller's bytes, so they must stay alive until it is
    // freed. The handle is fetched only if the file could be read.
    if (heif_context_read_from_memory_without_copy(ctx, file.data(), file.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
        // Room for eight blocks; the call returns how many ids it filled in.
        heif_item_id ids[8];
        const int n = heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids, 8);
        for (int i = 0; i < n; ++i) {
            Bytes block(heif_image_handle_get_metadata_size(handle, ids[i]));
            heif_image_handle_get_metadata(handle, ids[i], block.data());
            const std::string type = heif_image_handle_get_metadata_type(handle, ids[i]);
            if (type == "Exif" && block.size() > 4) {
                // A HEIF Exif block starts with a 4-byte big-endian offset, counted from the end
                // of that field, to the TIFF header. If it reads 6, because "Exif" and two NULs
                // come first, skip is 10. exiv2's parser wants the data from the TIFF header on.
                const std::size_t skip = 4 + ((block[0] << 24) | (block[1] << 16) | (block[2] << 8) | block[3]);
                Exiv2::ExifData exif;
                Exiv2::ExifParser::decode(exif, block.data() + skip, static_cast<std::uint32_t>(block.size() - skip));
                addExif(r, exif);
            } else if (type == "mime") {
                // The fixture's XMP is stored as an item of type mime, and its content is the
                // packet itself with nothing in front.
                Exiv2::XmpData xmp;
                Exiv2::XmpParser::decode(xmp, std::string(block.begin(), block.end()));
                addXmp(r, xmp);
            }
        }
        // The size is 0 when the file has no raw profile, and icc then stays empty.
        r.icc.resize(heif_image_handle_get_raw_color_profile_size(handle));
        if (!r.icc.empty())
            heif_image_handle_get_raw_color_profile(handle, r.icc.data());
        heif_image_handle_release(handle);
    }
    // Outside the condition, so that the context is also freed when the file could not be read.
    heif_context_free(ctx);
    return r;
}

Readback readBack(const Bytes& file, int format) {
    if (format == imaging::kFormatHeic || format == imaging::kFormatAvif)
        return readBackHeif(file);
    Readback r;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
#pragma GCC diagnostic pop
    // Until this call the image's metadata containers are empty. exiv2 throws on a file it cannot
    // read, which fails the running test.
    image->readMetadata();
    addExif(r, image->exifData());
    addXmp(r, image->xmpData());
    for (const auto& d : image->iptcData())
        r.values[d.key()] = d.value().toString();
    if (image->iccProfileDefined())
        r.icc.assign(image->iccProfile()->pData_, image->iccProfile()->pData_ + image->iccProfile()->size_);
    // Without a thumbnail the copy is a buffer of size 0.
    r.thumbnail = Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
    return r;
}

// Runs any writer that takes a destination and returns a byte count, so the different encoders can
// share one shape in the format table.
Bytes encodeWith(const std::function<std::uint64_t(imaging::Dest&)>& write) {
    auto dest = imaging::Dest::openMemory();
    EXPECT_GT(write(*dest), 0u);
    return dest->takeMemory();
}

// Made once and shared, so tests of lossless formats can compare a decoded file with it directly.
const imaging::Image& picture() {
    static const imaging::Image p = jpeg_fixtures::makePhoto(48, 32);
    return p;
}

// One row of the parameterised test. The two flags say what the fixture adds to this format and
// therefore what the test may expect to find.
struct FormatCase {
    const char* name;
    int format;
    const char* extension;
    // May return nothing when the build has no encoder for the format; the test is then skipped.
    std::function<Bytes()> bare; ///< the picture without metadata
    bool iptc;                   ///< exiftool writes IPTC into it
    bool thumbnail;              ///< and an EXIF thumbnail
};


// The same bytes serve for tagging and for the comparison after stripping, so the profile has to
// survive unchanged.
Bytes profile() {
    static const Bytes p = icc_fixtures::makeProfile("Strip test profile");
    return p;
}

// The HEIC and AVIF rows embed the colour profile while encoding; the other formats get theirs
// from exiftool when they are tagged.
const FormatCase kFormats[] = {
    {"Jpeg", imaging::kFormatJpeg, ".jpg",
     [] { return encodeWith([](auto& d) { return imaging::JpegEncoder::encode(d, picture(), 85); }); }, true, true},
    {"Png", imaging::kFormatPng, ".png", [] { return encodeWith([](auto& d) { return imaging::IS40_WritePNG(d, picture()); }); },
     false, false},
    {"Tiff", imaging::kFormatTiff, ".tif",
     [] { return encodeWith([](auto& d) { return imaging::IS40_WriteTIFF(d, picture(), nullptr, 4, nullptr); }); }, true,
     false},
    {"Webp", imaging::kFormatWebp, ".webp", [] { return modern_fixtures::encodeWebp(picture(), 80); }, false, false},
    {"Heic", imaging::kFormatHeic, ".heic",
     [] {
         modern_fixtures::HeifOptions o;
         o.iccProfile = profile();
         return modern_fixtures::encodeHeif(picture(), o);
     },
     false, false},
    {"Avif", imaging::kFormatAvif, ".avif",
     [] {
         modern_fixtures::HeifOptions o;
         o.codec = heif_compression_AV1;
         o.iccProfile = profile();
         return modern_fixtures::encodeHeif(picture(), o);
     },
     false, false},
};

// The fields of the fixture and the level from which each goes (0: never).
struct Field {
    const char* key;
    // Compared with the numeric value of StripLevel. Levels add up: a field that goes from 2 is
    // also gone at 3.
    int goesFrom;
    // Checked only for the formats whose case says that IPTC was written.
    bool iptc = false;
};
// The keys are exiv2's names for what the fixture writes through exiftool, and the two differ in
// places: SerialNumber there is BodySerialNumber here, and OwnerName is CameraOwnerName. A field
// added here needs its argument in tagged() as well, or the fixture check fails.
const Field kFields[] = {
    {"Exif.GPSInfo.GPSLatitude", 1},
    {"Exif.GPSInfo.GPSLongitude", 1},
    {"Xmp.exif.GPSLatitude", 1},
    {"Xmp.photoshop.City", 1},
    {"Iptc.Application2.City", 1, true},
    {"Exif.Image.Make", 2},
    {"Exif.Image.Model", 2},
    {"Exif.Image.Artist", 2},
    {"Exif.Image.Software", 2},
    {"Exif.Photo.BodySerialNumber", 2},
    {"Exif.Photo.LensSerialNumber", 2},
    {"Exif.Photo.CameraOwnerName", 2},
    {"Xmp.dc.creator", 2},
    {"Xmp.tiff.Model", 2},
    {"Iptc.Application2.Byline", 2, true},
    {"Exif.Photo.DateTimeOriginal", 3},
    {"Exif.Photo.ExposureTime", 3},
    {"Exif.Image.Copyright", 3},
    {"Xmp.dc.description", 3},
    {"Iptc.Application2.Keywords", 3, true},
    {"Exif.Image.Orientation", 0},
};

class StripFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    // The bare picture tagged by exiftool with every field above, a colour
    // profile and, where the format has one, a thumbnail.
    Bytes tagged() {
        const FormatCase& c = GetParam();
        const std::string path = dir.file(std::string("photo") + c.extension);
        const Bytes bare = c.bare();
        // An empty result is the signal to the test that it should skip.
        if (bare.empty())
            return {};
        codec_test::writeFile(path, bare);
        codec_test::writeFile(dir.file("profile.icc"), profile());
        // The doubled -q silences messages and warnings, and -overwrite_original avoids a backup
        // copy beside the file. The # after Orientation makes exiftool take 6 as the stored number
        // instead of a description in words.
        std::vector<std::string> args = {
            "-q", "-q", "-overwrite_original", "-EXIF:GPSLatitude=41.15", "-EXIF:GPSLatitudeRef=N",
            "-EXIF:GPSLongitude=8.61", "-EXIF:GPSLongitudeRef=W", "-XMP-exif:GPSLatitude=41.15 N",
            "-XMP-photoshop:City=Porto", "-EXIF:Make=Maker", "-EXIF:Model=Cam 1", "-EXIF:Artist=Ana Lima",
            "-EXIF:Software=Editor 2", "-EXIF:SerialNumber=SN123", "-EXIF:LensSerialNumber=LS456",
            "-EXIF:OwnerName=Ana", "-XMP-dc:Creator=Ana Lima", "-XMP-tiff:Model=Cam 1",
            "-EXIF:DateTimeOriginal=2021:05:06 07:08:09", "-EXIF:ExposureTime=0.01", "-EXIF:Copyright=(c) Ana",
            "-XMP-dc:Description=Harbour", "-EXIF:Orientation#=6"};
        if (c.iptc)
            args.insert(args.end(), {"-IPTC:City=Porto", "-IPTC:By-line=Ana Lima", "-IPTC:Keywords=harbour"});
        // HEIC and AVIF files already carry the profile from their encoder. The <= form sets a tag
        // from the contents of a file.
        if (c.format != imaging::kFormatHeic && c.format != imaging::kFormatAvif)
            args.push_back("-ICC_Profile<=" + dir.file("profile.icc"));
        if (c.thumbnail) {
            // The thumbnail is a JPEG of its own, with another seed and size than the main
            // picture.
            codec_test::writeFile(dir.file("thumb.jpg"),
                                  encodeWith([](auto& d) {
                                      return imaging::JpegEncoder::encode(d, jpeg_fixtures::makePhoto(16, 12, 3), 70);
                                  }));
            args.push_back("-ThumbnailImage<=" + dir.file("thumb.jpg"));
        }
        args.push_back(path);
        // An EXPECT, since this function returns a value. If exiftool fails, the field check in
        // the test stops the run.
        EXPECT_EQ(platform::runAndWait("exiftool", args), 0);
        return codec_test::readFile(path);
    }

    // gtest builds a new fixture object for every test, so each format works in its own directory.
    TempDir dir;
};

// A file that cannot be decoded becomes an empty image, which the callers' checks then catch.
imaging::Image decode(const Bytes& file) {
    auto src = imaging::Source::openMemory(file);
    auto image = imaging::IS40_ReadImage(*src);
    return image ? std::move(*image) : imaging::Image{};
}

// Every level removes exactly its fields, keeps the orientation and the
// colour profile, and leaves the pixels as they were.
TEST_P(StripFormats, RemovesExactlyTheChosenFieldsAndKeepsThePixels) {
    const FormatCase& c = GetParam();
    const Bytes original = tagged();
    if (original.empty())
        GTEST_SKIP() << "no encoder for " << c.name;
    const Readback before = readBack(original, c.format);
    // Without this check a field that exiftool never wrote would pass later as one that was
    // removed.
    for (const Field& f : kFields) {
        if (!f.iptc || c.iptc) {
            ASSERT_TRUE(before.values.count(f.key)) << "the fixture lacks " << f.key;
        }
    }
    ASSERT_EQ(before.thumbnail, c.thumbnail);
    // The reference is the tagged file's own decoding and not the source picture, because some of
    // these formats are lossy.
    const imaging::Image pixels = decode(original);
    ASSERT_FALSE(pixels.empty());

    // Each level starts again from the original, so no level profits from what a lower one has
    // removed.
    for (const StripLevel level : {StripLevel::Location, StripLevel::Personal, StripLevel::All}) {
        const int n = static_cast<int>(level);
        SCOPED_TRACE("level " + std::to_string(n));
        const imaging::StrippedFile stripped = MetadataStripper::strip(original, c.format, level);
        ASSERT_EQ(stripped.error, imaging::Error::None);
        EXPECT_TRUE(stripped.changed);
        const Readback after = readBack(stripped.bytes, c.format);
        for (const Field& f : kFields) {
            if (f.iptc && !c.iptc)
                continue;
            // Exif.Image.Make goes from 2: at level 1 it must be there once, at 2 and 3 not at
            // all. With 0, as for the orientation, the first half of the condition keeps the field
            // at every level.
            const bool gone = f.goesFrom != 0 && n >= f.goesFrom;
            EXPECT_EQ(after.values.count(f.key), gone ? 0u : 1u) << f.key;
            // A field that stays must also keep its value. The count is checked again because at()
            // would throw on a missing key and hide the remaining fields.
            if (!gone && after.values.count(f.key)) {
                EXPECT_EQ(after.values.at(f.key), before.values.at(f.key)) << f.key;
            }
        }
        EXPECT_EQ(after.values.at("Exif.Image.Orientation"), "6");
        EXPECT_EQ(after.icc, profile()) << "the colour profile stays";
        // The thumbnail outlives the first two levels and goes only with All.
        EXPECT_EQ(after.thumbnail, c.thumbnail && level != StripLevel::All);
        EXPECT_TRUE(codec_test::samePixels(decode(stripped.bytes), pixels));
        // Stripping the result once more at the same level must find nothing to do.
        const imaging::StrippedFile again = MetadataStripper::strip(stripped.bytes, c.format, level);
        EXPECT_EQ(again.error, imaging::Error::None);
        EXPECT_FALSE(again.changed) << "a cleaned file has nothing left to clean";
        if (c.format == imaging::kFormatJpeg) {
            // The entropy-coded data from the first scan on, byte for byte.
            const auto a = imaging::JpegHeader::parse(original);
            const auto b = imaging::JpegHeader::parse(stripped.bytes);
            ASSERT_TRUE(a && b);
            // With both ends given, equal also requires the two ranges to have the same length, so
            // a cut or extended scan fails too.
            EXPECT_TRUE(std::equal(original.begin() + static_cast<long>(a->scanOffset()), original.end(),
                                   stripped.bytes.begin() + static_cast<long>(b->scanOffset()),
                                   stripped.bytes.end()));
        }
        // HEIF files find their items through stored offsets, which would go stale if bytes before
        // them were taken out.
        if (c.format == imaging::kFormatHeic || c.format == imaging::kFormatAvif) {
            EXPECT_EQ(stripped.bytes.size(), original.size()) << "cleaned where it lies: nothing moves";
        }
    }
}

// gtest uses this to show the parameter. Without it the struct would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The case name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Formats, StripFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The keywords of a PNG's text chunks, and whether it has a tIME chunk.
std::vector<std::string> pngTextKeywords(const Bytes& png, bool& hasTime) {
    std::vector<std::string> keywords;
    hasTime = false;
    // The first 8 bytes are the PNG signature. A chunk takes at least 12 bytes: length, type and
    // CRC of 4 each.
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        // Big-endian, and counting the data alone.
        const std::size_t length = (std::size_t{png[pos]} << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        const std::string type(png.begin() + static_cast<long>(pos + 4), png.begin() + static_cast<long>(pos + 8));
        // All three kinds begin with a keyword ended by a NUL, and building the string from a
        // plain pointer stops there.
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            keywords.emplace_back(reinterpret_cast<const char*>(png.data() + pos + 8));
        hasTime = hasTime || type == "tIME";
        // Steps over the frame and the data: a tIME chunk with its 7 bytes of data moves pos on by
        // 19.
        pos += 12 + length;
    }
    return keywords;
}

// PNG text chunks that name the camera, its owner or the software go with
// "Camera and owner"; every text chunk and the time stamp with "All".
TEST(StripPng, TextChunksFollowTheLevel) {
    TempDir dir;
    const std::string path = dir.file("drawing.png");
    codec_test::writeFile(path, encodeWith([](auto& d) { return imaging::IS40_WritePNG(d, picture()); }));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-PNG:Author=Ana", "-PNG:Software=Editor",
                                                "-PNG:Comment=hello", "-PNG:Title=Harbour", "-PNG:ModifyDate=2021:05:06 07:08:09",
                                                path}),
              0);
    const Bytes original = codec_test::readFile(path);
    bool hasTime = false;
    // The comparison includes the order in which the chunks stand in the file.
    ASSERT_EQ(pngTextKeywords(original, hasTime), (std::vector<std::string>{"Author", "Comment", "Software", "Title"}));
    ASSERT_TRUE(hasTime);
    // What must be left after each level: Author and Software count as personal, Comment and Title
    // go only with All.
    const struct {
        StripLevel level;
        std::vector<std::string> left;
        bool time;
    } cases[] = {{StripLevel::Location, {"Author", "Comment", "Software", "Title"}, true},
                 {StripLevel::Personal, {"Comment", "Title"}, true},
                 {StripLevel::All, {}, false}};
    for (const auto& c : cases) {
        const auto stripped = MetadataStripper::strip(original, imaging::kFormatPng, c.level);
        ASSERT_EQ(stripped.error, imaging::Error::None);
        // This call also refreshes hasTime, so it has to come before the check of the time stamp.
        EXPECT_EQ(pngTextKeywords(stripped.bytes, hasTime), c.left) << static_cast<int>(c.level);
        EXPECT_EQ(hasTime, c.time);
        // The drawing holds no location, so the first level has nothing to change.
        EXPECT_EQ(stripped.changed, c.level != StripLevel::Location);
        // PNG is lossless, so the result can be compared with the source picture itself.
        EXPECT_TRUE(codec_test::samePixels(decode(stripped.bytes), picture()));
    }
}

// exiftool, another reader, sees the same result as exiv2: the location and
// the camera gone, the date and the orientation kept.
TEST(StripJpeg, AnotherReaderAgrees) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    codec_test::writeFile(path, encodeWith([](auto& d) { return imaging::JpegEncoder::encode(d, picture(), 85); }));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-GPSLatitude=41.15",
                                                "-GPSLatitudeRef=N", "-Make=Maker", "-Model=Cam 1",
                                                "-XMP-photoshop:City=Porto", "-IPTC:City=Porto", "-Orientation#=8",
                                                "-DateTimeOriginal=2021:05:06 07:08:09", path}),
              0);
    // Personal includes the location level, so GPS and both City fields must go along with the
    // make and model.
    const auto stripped = MetadataStripper::strip(codec_test::readFile(path), imaging::kFormatJpeg, StripLevel::Personal);
    ASSERT_EQ(stripped.error, imaging::Error::None);
    codec_test::writeFile(path, stripped.bytes);
    // A tag that is gone prints no line. Six tags are asked for and two lines come back, the
    // orientation and the date.
    EXPECT_EQ(exif_fixtures::exiftoolValue(path, "-GPSLatitude -Make -Model -City -Orientation -DateTimeOriginal"),
              "8\n2021:05:06 07:08:09");
}

// Nothing to remove leaves the very bytes; what cannot be read is refused,
// never half cleaned; formats without metadata have nothing to clean.
TEST(StripFailures, NothingToDoDamageAndFormatsWithoutMetadata) {
    const Bytes plain = encodeWith([](auto& d) { return imaging::JpegEncoder::encode(d, picture(), 85); });
    for (const StripLevel level : {StripLevel::Location, StripLevel::Personal, StripLevel::All}) {
        // The result carries the full file even when nothing changed, so a caller can use the
        // bytes either way.
        const auto same = MetadataStripper::strip(plain, imaging::kFormatJpeg, level);
        EXPECT_EQ(same.error, imaging::Error::None);
        EXPECT_FALSE(same.changed);
        EXPECT_EQ(same.bytes, plain);
    }

    // An EXIF segment whose IFD0 lies beyond its end.
    Bytes damaged(plain.begin(), plain.begin() + 2);
    // The length 16 is its own 2 bytes, 6 for the identifier and 8 for the TIFF header. That
    // little-endian header puts IFD0 at 0xFFF0, or 65520, far outside those 8 bytes.
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0,
                                            'I',  'I',  42,   0,    0xF0, 0xFF, 0, 0};
    // The segment goes right behind the two bytes of SOI, and the rest of the intact JPEG follows.
    damaged.insert(damaged.end(), app1.begin(), app1.end());
    damaged.insert(damaged.end(), plain.begin() + 2, plain.end());
    const auto refused = MetadataStripper::strip(damaged, imaging::kFormatJpeg, StripLevel::Location);
    EXPECT_EQ(refused.error, imaging::Error::Corrupt);
    // A refusal hands back no bytes, so a half-cleaned file cannot be saved by mistake.
    EXPECT_TRUE(refused.bytes.empty());

    const Bytes png = encodeWith([](auto& d) { return imaging::IS40_WritePNG(d, picture()); });
    // 40 bytes hold the signature (8), the whole IHDR chunk (25) and 7 bytes of the next chunk,
    // less than its length and type need.
    EXPECT_NE(MetadataStripper::strip(Bytes(png.begin(), png.begin() + 40), imaging::kFormatPng, StripLevel::All).error,
              imaging::Error::None);
    EXPECT_FALSE(MetadataStripper::holdsMetadata(imaging::kFormatBmp));
    // The bytes are a JPEG, yet the answer follows the format code that was passed.
    EXPECT_EQ(MetadataStripper::strip(plain, imaging::kFormatBmp, StripLevel::All).error, imaging::Error::Unsupported);
}

// A WebP's extended header says which metadata chunks it holds: the flag of
// a chunk that went is cleared, so readers do not look for it.
TEST(StripWebp, ExtendedHeaderFlagsFollowTheChunks) {
    TempDir dir;
    const std::string path = dir.file("photo.webp");
    codec_test::writeFile(path, modern_fixtures::encodeWebp(picture(), 80));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-XMP-dc:Creator=Ana",
                                                "-EXIF:Orientation#=3", path}),
              0);
    const Bytes original = codec_test::readFile(path);
    const auto flags = [](const Bytes& webp) {
        // Chunks start after the 12 bytes of "RIFF", the file size and "WEBP".
        for (std::size_t pos = 12; pos + 8 < webp.size();) {
            const std::size_t size = webp[pos + 4] | (webp[pos + 5] << 8) | (webp[pos + 6] << 16) | (webp[pos + 7] << 24);
            if (std::string(webp.begin() + static_cast<long>(pos), webp.begin() + static_cast<long>(pos + 4)) == "VP8X")
                return static_cast<int>(webp[pos + 8]);
            // Chunk data is padded to an even length that the size does not count: a chunk of 5
            // bytes takes 8 + 5 + 1 = 14.
            pos += 8 + size + (size % 2);
        }
        return -1;
    };
    // In this byte 0x08 stands for EXIF and 0x04 for XMP.
    ASSERT_EQ(flags(original) & 0x0C, 0x0C) << "EXIF and XMP";
    // The creator is the only XMP field that was written, so the XMP chunk goes as a whole, while
    // the orientation keeps the EXIF chunk alive.
    const auto stripped = MetadataStripper::strip(original, imaging::kFormatWebp, StripLevel::Personal);
    ASSERT_EQ(stripped.error, imaging::Error::None);
    EXPECT_EQ(flags(stripped.bytes) & 0x0C, 0x08) << "EXIF only";
    // The RIFF size leaves out the first 8 bytes of the file and has to shrink with the removed
    // chunk.
    const std::size_t riffSize = stripped.bytes[4] | (stripped.bytes[5] << 8) | (stripped.bytes[6] << 16) |
                                 (std::size_t{stripped.bytes[7]} << 24);
    EXPECT_EQ(riffSize + 8, stripped.bytes.size());
}

} // namespace

namespace {

// A PNG that ImageMagick made from a tagged JPEG holds the metadata three
// times: the eXIf chunk, "Raw profile type" chunks, and a text chunk per
// field ("exif:GPSLatitude", "exif:Model"). Each level finds every copy.
TEST(StripPng, ImageMagickCopiesOfTheMetadataGoToo) {
    TempDir dir;
    const std::string jpeg = dir.file("photo.jpg");
    codec_test::writeFile(jpeg, encodeWith([](auto& d) { return imaging::JpegEncoder::encode(d, picture(), 85); }));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-GPSLatitude=41.15",
                                                "-GPSLatitudeRef=N", "-Make=Maker", "-Model=Cam 1",
                                                "-XMP-photoshop:City=Porto", "-IPTC:City=Porto",
                                                "-IPTC:By-line=Ana", "-Orientation#=6", jpeg}),
              0);
    const std::string png = dir.file("photo.png");
    if (!codec_test::haveConvert())
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(codec_test::convert({jpeg, png}));
    const Bytes original = codec_test::readFile(png);
    // Lists every tag whose name contains the given text. -a shows duplicates, which is what
    // reveals a copy left behind, -G1 names the group of each, and -e leaves out the values
    // exiftool computes itself. The quotes keep a shell from expanding the asterisks. Each call
    // overwrites out.png.
    const auto lines = [&dir](const Bytes& file, const char* grep) {
        codec_test::writeFile(dir.file("out.png"), file);
        return exif_fixtures::exiftoolValue(dir.file("out.png"), std::string("-a -G1 -s -e '-*") + grep + "*'");
    };
    // All three must be present first, or the empty results below would prove nothing.
    ASSERT_NE(lines(original, "GPS"), "");
    ASSERT_NE(lines(original, "City"), "");
    ASSERT_NE(lines(original, "Model"), "");
    const auto location = MetadataStripper::strip(original, imaging::kFormatPng, StripLevel::Location);
    ASSERT_EQ(location.error, imaging::Error::None);
    EXPECT_EQ(lines(location.bytes, "GPS"), "");
    EXPECT_EQ(lines(location.bytes, "City"), "");
    // The camera model belongs to the next level and has to survive this one.
    EXPECT_NE(lines(location.bytes, "Model"), "");
    const auto personal = MetadataStripper::strip(original, imaging::kFormatPng, StripLevel::Personal);
    ASSERT_EQ(personal.error, imaging::Error::None);
    EXPECT_EQ(lines(personal.bytes, "Model"), "");
    EXPECT_EQ(lines(personal.bytes, "Make"), "");
    EXPECT_EQ(lines(personal.bytes, "By-line"), "");
    // Duplicates are listed, so this single line means that one orientation is left, the one in
    // IFD0.
    EXPECT_EQ(lines(personal.bytes, "Orientation"), "IFD0 6");
}

} // namespace

namespace {

// Inserts an XMP packet as an APP1 segment directly after SOI. The identifier is 28 characters and
// a closing NUL, hence the explicit 29.
Bytes withXmp(const Bytes& jpeg, const std::string& packet) {
    const std::string prefix("http://ns.adobe.com/xap/1.0/\0", 29);
    // The segment length counts itself, the identifier and the packet, but not the marker. It is
    // stored in two bytes, so the sum may not pass 65535.
    const std::size_t length = 2 + prefix.size() + packet.size();
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    // High byte first; the second cast keeps the low eight bits.
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), prefix.begin(), prefix.end());
    out.insert(out.end(), packet.begin(), packet.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The address goes into the XML as it is, so the caller must pass it already escaped. The packet
// holds one field of the location level, City, and one personal field, the creator.
std::string packet(const std::string& dcNamespace) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"" + dcNamespace +
           "\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" photoshop:City=\"Porto\">"
           "<dc:creator><rdf:Seq><rdf:li>Ana</rdf:li></rdf:Seq></dc:creator>"
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// XMP decoding registers the namespaces a packet declares for the whole
// process: a file binding "dc" to another address would make every later
// packet unreadable. Such a file is refused, and the next one is cleaned.
TEST(StripXmp, APacketRebindingAStandardPrefixIsRefusedAndHarmsNoOther) {
    const Bytes plain = encodeWith([](auto& d) { return imaging::JpegEncoder::encode(d, picture(), 85); });
    // The escaped quote is valid XML but makes the address differ from the standard one for "dc".
    const Bytes hostile = withXmp(plain, packet("http://purl.org/dc&quot;/elements/1.1/"));
    EXPECT_EQ(MetadataStripper::strip(hostile, imaging::kFormatJpeg, StripLevel::Location).error,
              imaging::Error::Corrupt);
    // Must run after the refused file and in the same process, since a namespace left registered
    // by that one would only show here.
    const auto good = MetadataStripper::strip(withXmp(plain, packet("http://purl.org/dc/elements/1.1/")),
                                              imaging::kFormatJpeg, StripLevel::Location);
    ASSERT_EQ(good.error, imaging::Error::None);
    const Readback after = readBack(good.bytes, imaging::kFormatJpeg);
    EXPECT_EQ(after.values.count("Xmp.photoshop.City"), 0u);
    // The creator is not a location field and stays. Reading it under its usual key also shows
    // that "dc" still has its standard meaning.
    EXPECT_EQ(after.values.at("Xmp.dc.creator"), "Ana");
}

} // namespace
