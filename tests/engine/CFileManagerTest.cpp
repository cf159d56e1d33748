/*
 * Checks CFileManager end to end with real files in a temporary folder: the pictures it writes and
 * reads back, how it refuses bad, odd or oversized input, and what it tells the user. Small
 * helpers make the pictures and file headers, and a fixture joins the folder, a scripted user
 * interface and a manager, so a test can compare the file, the record and the recorded messages.
 * Markers queued for a JPEG and notes about a picture lie outside the records, so tests that use
 * them must fill or drain them in the right order. Cases that could hang, use much memory or need
 * other rights run in a child process and hand back only a status or a text.
 */
#include "engine/CFileManager.h"

#include "../imaging/IccFixtures.h"
#include "OddFiles.h"
#include "PictureBombs.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "engine/PictureNotes.h"
#include "imaging/IS40Files.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40Pixels.h"
#include "imaging/io/Source.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/CMyRegistry.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::CFileManager;
using engine::PictureRecord;
using testing_support::TempDir;

namespace {

// 3 x 2, every pixel a different colour.
imaging::Image tinyPicture() {
    imaging::Image img = imaging::Image::rgb(3, 2);
    // Two rows of 3 pixels at 3 bytes each make 18 bytes. The copy goes in as one run, which
    // relies on rows having no padding between them.
    const std::uint8_t px[18] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 40, 80, 120};
    std::copy(std::begin(px), std::end(px), img.pixels.begin());
    return img;
}

// A smooth picture of the given size that JPEG compresses well.
imaging::Image gradient(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 3;
            // Dividing by w - 1 makes the last column reach 255: with w = 16, x = 1 gives 17 and x
            // = 15 gives 255. The max keeps a picture one pixel wide from dividing by zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            // The mask makes this channel start again at 0 whenever x + y reaches a multiple of
            // 256, so large pictures get diagonal steps in an otherwise smooth ramp.
            p[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
        }
    return img;
}

// Noise: JPEG cannot shrink it much.
imaging::Image noise(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    // A fixed seed gives the same bytes in every run, so the tests that depend on encoded sizes do
    // not vary.
    std::uint32_t s = 12345;
    for (auto& b : img.pixels) {
        // Unsigned arithmetic wraps at 32 bits by definition. The byte is taken from the top
        // because the low bits of such a generator repeat after a short period; the first step
        // gives 3554416254, whose top byte is 211.
        s = s * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(s >> 24);
    }
    return img;
}

// Returns the file's bytes unchanged, and an empty string when it cannot be opened. Two missing
// files would therefore compare equal, so callers first assert that their writes succeeded.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test framework builds a new fixture for each test, so folder, messages and manager start
// fresh every time. The manager is built from ui, so ui has to be declared before it.
class CFileManagerTest : public ::testing::Test {
protected:
    TempDir dir;
    platform::ScriptedUserInterface ui;
    CFileManager files{ui};

    PictureRecord recordOf(imaging::Image img, int format, int quality = 75) {
        PictureRecord r;
        r.image = std::move(img);
        r.format = format;
        r.jpegQuality = quality;
        return r;
    }
};

} // namespace

// Writes the same picture in six formats and reads each back through the same manager. Quality 100
// matters only to the JPEG, whose pixels are not compared because its coding loses detail.
TEST_F(CFileManagerTest, WritesAndReadsBackEveryFormat) {
    struct Case {
        int format;
        const char* name;
        bool lossless;
    };
    const Case cases[] = {{1, "a.bmp", true}, {3, "a.jpg", false}, {4, "a.png", true},
                          {5, "a.pcx", true}, {6, "a.tiff", true}, {14, "a.tga", true}};
    for (const Case& c : cases) {
        PictureRecord out = recordOf(tinyPicture(), c.format, 100);
        ASSERT_TRUE(files.WritePicture(dir.file(c.name), out)) << c.name << ": " << out.errorText;
        EXPECT_EQ(CFileManager::DetectFormat(dir.file(c.name)), c.format) << c.name;

        PictureRecord in;
        ASSERT_TRUE(files.ReadPicture(dir.file(c.name), in)) << c.name;
        EXPECT_EQ(in.format, c.format);
        EXPECT_EQ(in.width(), 3u);
        EXPECT_EQ(in.height(), 2u);
        // 3 pixels of 3 bytes give 9, with no padding. A BMP file pads that row to 12 bytes, so
        // the reader has to drop the extra 3.
        EXPECT_EQ(in.stride(), 9u);
        EXPECT_EQ(in.channels(), 3);
        EXPECT_EQ(in.size(), 18u);
        EXPECT_EQ(in.sourcePath, dir.file(c.name));
        if (c.lossless) {
            EXPECT_EQ(in.image.pixels, tinyPicture().pixels) << c.name;
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CFileManagerTest, FormatComesFromTheContentNotTheName) {
    PictureRecord out = recordOf(gradient(16, 8), 3);
    ASSERT_TRUE(files.WritePicture(dir.file("photo.png"), out));
    PictureRecord in;
    ASSERT_TRUE(files.ReadPicture(dir.file("photo.png"), in));
    EXPECT_EQ(in.format, 3);
}

// Builds the 14-byte file header and 40-byte info header of an uncompressed 24-bit BMP, 54 bytes
// in all, with no pixels behind them. Fields not set here stay 0, so a test can claim any size
// without having to supply the data.
std::vector<std::uint8_t> bmpHead(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    picture_bombs::putLe(b, 10, 54, 4);
    picture_bombs::putLe(b, 14, 40, 4);
    picture_bombs::putLe(b, 18, width, 4);
    picture_bombs::putLe(b, 22, height, 4);
    picture_bombs::putLe(b, 26, 1, 2);
    picture_bombs::putLe(b, 28, 24, 2);
    return b;
}

TEST_F(CFileManagerTest, ReadFailuresShowTheirMessage) {
    std::ofstream(dir.file("anim.gif"), std::ios::binary) << "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    std::ofstream(dir.file("random.jpg"), std::ios::binary) << "just some text, not a picture";
    // Opening the stream and dropping it at once leaves a file of 0 bytes.
    std::ofstream(dir.file("empty.png"), std::ios::binary);
    {
        // 70000 pixels wide: beyond what a picture may be, whatever memory is left.
        std::ofstream wide(dir.file("wide.bmp"), std::ios::binary);
        const auto head = bmpHead(70000, 16);
        wide.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // The string is built with an explicit length, so all 256 zero bytes are written; a plain
        // literal would end at its first zero. Both streams close at the end of this block, before
        // anything reads the files.
        wide << std::string(256, '\0');
        std::ofstream empty(dir.file("zero.bmp"), std::ios::binary);
        const auto none = bmpHead(0, 16);
        empty.write(reinterpret_cast<const char*>(none.data()), static_cast<std::streamsize>(none.size()));
        empty << std::string(256, '\0');
    }
    const std::string jpeg = dir.file("cut.jpg");
    {
        PictureRecord out = recordOf(gradient(64, 64), 3);
        ASSERT_TRUE(files.WritePicture(jpeg, out));
        // Keeps the first 300 bytes, so the file still starts like a JPEG but its end is gone. The
        // table below expects it to be reported like the GIF, not like the text file named .jpg.
        std::filesystem::resize_file(jpeg, 300);
    }
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {dir.file("anim.gif"), "Unrecognized image format (%s), image is skipped"},
        {dir.file("random.jpg"), "Cannot read picture file (%s). The file may be corrupted!"},
        {dir.file("empty.png"), "Cannot read picture file (%s). The file may be corrupted!"},
        {dir.file("missing.jpg"), "Cannot read picture file (%s). The file may be corrupted!"},
        {dir.str(), "Cannot read picture file (%s). It is a folder, not a file."},
        {jpeg, "Unrecognized image format (%s), image is skipped"},
        {dir.file("wide.bmp"),
         "Cannot read picture file (%s). It is larger than a picture may be: at most 65535 "
         "pixels a side and 256 megapixels."},
        {dir.file("zero.bmp"),
         "Cannot read picture file (%s). It has no pixels: its header gives it a width or height of 0."},
    };
    for (const Case& c : cases) {
        // The interface is shared by all the cases, so old messages are cleared to let the count
        // of exactly one hold for each read.
        ui.messages.clear();
        PictureRecord in;
        EXPECT_FALSE(files.ReadPicture(c.path, in)) << c.path;
        ASSERT_EQ(ui.messages.size(), 1u) << c.path;
        std::string expected = c.message;
        // Puts the path in place of the two characters of %s. Each message in the table must
        // contain %s, because replace throws when find returns npos.
        expected.replace(expected.find("%s"), 2, c.path);
        EXPECT_EQ(ui.messages[0].text, expected);
        EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.jpg"))) << "reading never creates a file";
}

TEST_F(CFileManagerTest, FailedWritesLeaveTheTargetAloneAndSayWhy) {
    const std::string target = dir.file("keep.jpg");
    std::ofstream(target, std::ios::binary) << "the original bytes";

    // An empty picture cannot be encoded: the existing target stays as it was.
    PictureRecord broken = recordOf(imaging::Image{}, 3);
    EXPECT_FALSE(files.WritePicture(target, broken));
    EXPECT_EQ(slurp(target), "the original bytes");
    EXPECT_FALSE(broken.errorText.empty());

    PictureRecord out = recordOf(tinyPicture(), 4);
    // The parent folders do not exist and the write does not create them. The record gets the code
    // together with the system's own reason.
    EXPECT_FALSE(files.WritePicture(dir.file("no/such/folder/x.png"), out));
    EXPECT_EQ(out.errorText, "Cannot write to file. : -err.code- 4 (No such file or directory)");

    PictureRecord unknown = recordOf(tinyPicture(), 0);
    EXPECT_FALSE(files.WritePicture(dir.file("x.bin"), unknown));
    // Two earlier writes have failed by now, yet there is just one message: those failures are
    // told only through errorText, while format 0 is also shown to the user.
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this is a test for the prefix;
    // the error code after it is left open.
    EXPECT_EQ(ui.messages[0].text.rfind("Unhandled exception - error code - ", 0), 0u) << ui.messages[0].text;
    EXPECT_EQ(unknown.errorText, ui.messages[0].text);

    PictureRecord other = recordOf(tinyPicture(), 2);
    EXPECT_FALSE(files.WritePicture(dir.file("x.bin"), other));
    EXPECT_EQ(other.errorText, "Bad user parameter. : -err.code- 5");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));
}

TEST_F(CFileManagerTest, QueuedMarkersReachExactlyOneJpeg) {
    const std::vector<std::uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    // The marker goes into a queue outside both the record and the manager, and the next JPEG
    // written takes it. If that write left it queued, the second file would carry the first
    // picture's Exif block too.
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, payload));
    PictureRecord first = recordOf(gradient(8, 8), 3);
    PictureRecord second = recordOf(gradient(8, 8), 3);
    ASSERT_TRUE(files.WritePicture(dir.file("first.jpg"), first));
    ASSERT_TRUE(files.WritePicture(dir.file("second.jpg"), second));
    EXPECT_NE(slurp(dir.file("first.jpg")).find("Exif"), std::string::npos);
    EXPECT_EQ(slurp(dir.file("second.jpg")).find("Exif"), std::string::npos);
}

// One way of turning while writing. The qualities 89 and 90 lie on either side of the point where
// colours start to be subsampled, which changes the size of the blocks the encoder takes.
struct TurnedWriteCase {
    const char* name;
    imaging::RotateDirection turn;
    int quality; ///< 89 subsamples the colours, 90 keeps them whole
    // Both records of a case get the same value, so the files match only if the turning writer
    // treats it just as a plain write does.
    int orientation;
};

class CFileManagerTurnedWrite : public CFileManagerTest,
                                public testing::WithParamInterface<TurnedWriteCase> {};

// The writer's own turn, made a block at a time as the encoder takes rows,
// writes the very file that turning the whole picture first and writing it
// writes: pixels, colour profile, queued EXIF, XMP and IPTC.
TEST_P(CFileManagerTurnedWrite, WritesTheFileOfTheWholeTurn) {
    const TurnedWriteCase& c = GetParam();
    // Sides that are no multiple of 8 or 16, beyond one block of rows.
    imaging::Image picture = noise(83, 61);
    picture.iccProfile = icc_fixtures::makeProfile("turned");
    // Both records come from this one lambda, so they differ only in the image they hold, and a
    // difference between the files can come only from the turning.
    const auto record = [&](imaging::Image image) {
        PictureRecord r = recordOf(std::move(image), imaging::kFormatJpeg, c.quality);
        r.orientation = c.orientation;
        r.metadata.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
        r.metadata.iptc = {0x1C, 0x02, 0x19, 0x00, 0x04, 'l', 'a', 'k', 'e'};
        return r;
    };
    const std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};

    PictureRecord whole = record(imaging::IS40_QuickRotateImage(picture, static_cast<int>(c.turn)));
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, exif));
    ASSERT_TRUE(files.WritePicture(dir.file("whole.jpg"), whole)) << whole.errorText;

    PictureRecord blocks = record(picture);
    // Queued a second time because the write of whole.jpg used up the first one.
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, exif));
    ASSERT_TRUE(files.WritePictureTurned(dir.file("blocks.jpg"), blocks, c.turn)) << blocks.errorText;
    EXPECT_EQ(blocks.image.width, picture.width) << "the record keeps the picture unturned";
    EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty()) << "the queued block reached one file";

    const std::string written = slurp(dir.file("blocks.jpg"));
    EXPECT_EQ(written, slurp(dir.file("whole.jpg")));
    // Equal files alone would also result if both had lost their metadata, so the two searches
    // make sure that the Exif block and the block that carries the IPTC data are there.
    EXPECT_NE(written.find("Exif"), std::string::npos);
    EXPECT_NE(written.find("Photoshop 3.0"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFileManagerTurnedWrite,
    testing::Values(TurnedWriteCase{"ClockwiseFullColour", imaging::RotateDirection::Clockwise, 90, 1},
                    TurnedWriteCase{"ClockwiseSubsampled", imaging::RotateDirection::Clockwise, 89, 1},
                    TurnedWriteCase{"CounterClockwise", imaging::RotateDirection::CounterClockwise, 75, 1},
                    TurnedWriteCase{"HalfTurn", imaging::RotateDirection::HalfTurn, 95, 1},
                    TurnedWriteCase{"KeepingATurningOrientation", imaging::RotateDirection::Clockwise, 90,
                                    6}),
    [](const auto& info) { return std::string(info.param.name); });

// Other formats have no rows to take: the turned picture is made whole.
TEST_F(CFileManagerTest, TurnedWritesOfOtherFormatsTurnThePictureFirst) {
    const imaging::Image picture = tinyPicture();
    // The files below can match only if the number 2 here and CounterClockwise there mean the same
    // turn.
    PictureRecord whole = recordOf(imaging::IS40_QuickRotateImage(picture, 2), imaging::kFormatPng);
    ASSERT_TRUE(files.WritePicture(dir.file("whole.png"), whole));
    PictureRecord turned = recordOf(picture, imaging::kFormatPng);
    ASSERT_TRUE(
        files.WritePictureTurned(dir.file("turned.png"), turned, imaging::RotateDirection::CounterClockwise));
    EXPECT_EQ(slurp(dir.file("turned.png")), slurp(dir.file("whole.png")));

    PictureRecord broken = recordOf(picture, imaging::kFormatJpeg);
    // Leaves 5 of the 18 bytes that a 3 x 2 picture needs. The write has to notice that the pixels
    // do not cover the stated size, and must leave no file behind.
    broken.image.pixels.resize(5);
    EXPECT_FALSE(
        files.WritePictureTurned(dir.file("broken.jpg"), broken, imaging::RotateDirection::Clockwise));
    EXPECT_EQ(broken.errorText, "Bad user parameter. : -err.code- 5");
    EXPECT_FALSE(std::filesystem::exists(dir.file("broken.jpg")));
}

TEST_F(CFileManagerTest, SizeSearchProbesInMemory) {
    // 100 x 100 x 3 = 30000 raw bytes, under a 40 KB limit: fits without probing.
    PictureRecord small = recordOf(gradient(100, 100), 3, 100);
    // The result is the raw size of 30000 bytes, below the limit of 40960, not the size of an
    // encoded file. The quality stays as the caller set it.
    EXPECT_EQ(files.FitJpegToSize(40 * 1024, small), 30000u);
    EXPECT_EQ(small.jpegQuality, 100);

    // 600 x 600 of noise does not fit in 2 KB even at quality 0.
    PictureRecord loud = recordOf(noise(600, 600), 3, 100);
    EXPECT_GT(files.FitJpegToSize(2048, loud), 2048u);
    EXPECT_EQ(loud.jpegQuality, 100) << "nothing to search when even quality 0 is too large";

    // A smooth picture fits a generous limit at some quality; writing with it stays under the limit.
    PictureRecord smooth = recordOf(gradient(400, 300), 3, 100);
    const std::uint64_t limit = 12 * 1024;
    // The raw picture takes 400 x 300 x 3 = 360000 bytes against a limit of 12288, so the quality
    // has to be searched. The search leaves its answer in the record, which is why it must come
    // before the write.
    ASSERT_LE(files.FitJpegToSize(limit, smooth), limit);
    ASSERT_TRUE(files.WritePicture(dir.file("fit.jpg"), smooth));
    EXPECT_LE(std::filesystem::file_size(dir.file("fit.jpg")), limit);
    // No probe file is left anywhere near the user's pictures.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(CFileManagerTest, OneBitTiffKeepsItsDepthPaletteAndDescription) {
    imaging::Image bits;
    bits.width = 13;
    bits.height = 5;
    bits.bitsPerPixel = 1;
    // 13 pixels at one bit each need 2 bytes, which leaves 3 unused bits at the end of a row. They
    // are 0 in all five rows, as the test later compares whole bytes.
    bits.stride = 2;
    bits.pixels = {0xAA, 0x80, 0x55, 0x00, 0xFF, 0xF8, 0x00, 0x00, 0x0F, 0x08};
    PictureRecord out;
    out.image = bits;
    out.format = 6;
    // Entry 0 is white, in agreement with photometric 0, which in TIFF means that a 0 bit is
    // white.
    out.palette = {0x00FFFFFF, 0x00000000};
    out.tiffInfo.photometric = 0;
    out.tiffInfo.compression = 4;
    ASSERT_TRUE(files.WriteTiff1Bit(dir.file("fax.tiff"), out)) << out.errorText;

    PictureRecord in;
    ASSERT_TRUE(files.ReadTiffKeepingDepth(dir.file("fax.tiff"), in));
    EXPECT_EQ(in.channels(), 1);
    EXPECT_EQ(in.stride(), 2u);
    EXPECT_EQ(in.image.pixels, bits.pixels);
    EXPECT_EQ(in.tiffInfo.compression, 4);
    EXPECT_EQ(in.palette.size(), 2u);

    // A 24-bit TIFF comes back at 24 bits.
    PictureRecord rgb = recordOf(tinyPicture(), 6);
    ASSERT_TRUE(files.WritePicture(dir.file("rgb.tiff"), rgb));
    PictureRecord rgbIn;
    ASSERT_TRUE(files.ReadTiffKeepingDepth(dir.file("rgb.tiff"), rgbIn));
    EXPECT_EQ(rgbIn.channels(), 3);
    EXPECT_EQ(rgbIn.image.pixels, tinyPicture().pixels);
}

TEST_F(CFileManagerTest, ReadingForATargetDecodesJpegsSmallerButReportsTheFullSize) {
    PictureRecord out = recordOf(gradient(800, 600), 3, 90);
    ASSERT_TRUE(files.WritePicture(dir.file("big.jpg"), out));
    PictureRecord in;
    int w = 0;
    int h = 0;
    // The callback sets the size the caller wants, and the reader picks a decoding scale from it.
    // w and h receive the size of the picture in the file, not of the decoded one.
    ASSERT_TRUE(files.ReadPictureForTarget(
        dir.file("big.jpg"), in, [](int, int, int& tw, int& th) { tw = 200, th = 150; }, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(in.width(), 400u)
        << "3/8 covers 200 x 150 with half of it again to spare; 4/8 is the fast scale";
    EXPECT_EQ(in.height(), 300u);

    // Enlarging decodes at full size.
    ASSERT_TRUE(files.ReadPictureForTarget(
        dir.file("big.jpg"), in, [](int, int, int& tw, int& th) { tw = 1600, th = 1200; }, w, h));
    // The record still held the 400 x 300 picture from the first read, so this also shows that a
    // second read replaces it.
    EXPECT_EQ(in.width(), 800u);
}

namespace {

using testing_support::OddFile;
using testing_support::ScopedEnv;

// Every way the engine reads a picture.
std::vector<std::function<bool(CFileManager&, const std::string&, PictureRecord&)>> allReaders() {
    return {
        [](CFileManager& f, const std::string& p, PictureRecord& r) { return f.ReadPicture(p, r); },
        [](CFileManager& f, const std::string& p, PictureRecord& r) {
            int w = 0, h = 0;
            return f.ReadPictureForTarget(
                p, r, [](int, int, int& tw, int& th) { tw = th = 100; }, w, h);
        },
        [](CFileManager& f, const std::string& p, PictureRecord& r) { return f.ReadTiffKeepingDepth(p, r); },
        [](CFileManager& f, const std::string& p, PictureRecord& r) {
            return f.ReadPictureKeepingTiffDepth(p, r);
        },
    };
}

class CFileManagerOddFiles : public CFileManagerTest, public testing::WithParamInterface<OddFile> {};

// A pipe in the list once blocked the whole batch: every reader now refuses
// it at once and says what it is.
TEST_P(CFileManagerOddFiles, EveryReaderRefusesAtOnceNamingTheCause) {
    // The name promises a JPEG, so a refusal can come only from what the path really is.
    const std::string path = dir.file("picture.jpg");
    ASSERT_TRUE(testing_support::makeOddFile(GetParam(), path));
    const std::string expected =
        "Cannot read picture file (" + path +
        (GetParam() == OddFile::Folder ? "). It is a folder, not a file."
                                       : "). It is a pipe, socket or device, not an ordinary file.");
    // A reader that waits on a pipe would never return, so the loop runs in a child with a limit
    // of 10 seconds. The checks are folded into one bool because the messages collected there
    // exist only in the child.
    const int status = testing_support::runInChildWithin(10, [&] {
        for (const auto& read : allReaders()) {
            ui.messages.clear();
            PictureRecord record;
            if (read(files, path, record) || ui.messages.size() != 1 || ui.messages[0].text != expected)
                return false;
        }
        return CFileManager::DetectFormat(path) == 0;
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CFileManagerOddFiles,
                         testing::Values(OddFile::Fifo, OddFile::Folder, OddFile::DevZero),
                         [](const auto& info) {
                             return std::string(testing_support::oddFileName(info.param));
                         });

// Bytes this process has read from files so far.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct BudgetCase {
    const char* name;
    // A function rather than the bytes themselves, so a large input is built only when its case
    // runs.
    std::function<std::vector<std::uint8_t>()> make;
    unsigned operationCopies; ///< pictures the operation makes beside the decoded one
    std::uint32_t limitMB;    ///< the setting; 0 leaves it absent
    bool refused;
};

class CFileManagerBudget : public CFileManagerTest, public testing::WithParamInterface<BudgetCase> {
protected:
    // Points the settings at a folder inside the test's own directory, so the user's settings are
    // not touched. dir belongs to the base class and so exists before this member. The manager
    // does too, and it must therefore look up the limit later than in its constructor.
    ScopedEnv config{"LUMETRA_PRO_CONFIG_DIR", dir.str() + "/cfg"};
};

// Pictures that would need more than the work on one picture may take are
// refused before they are decoded: memory stays small, the message says how
// much was needed and what the limit is.
TEST_P(CFileManagerBudget, RefusesBeforeDecoding) {
    const BudgetCase& c = GetParam();
    if (c.limitMB != 0) {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        ASSERT_TRUE(reg.writeNumber(settings::strings::kValuePictureMemoryLimit, c.limitMB));
    }
    const std::string path = dir.file("picture.dat");
    {
        const auto bytes = c.make();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read. The bytes are freed at the end of the block and do not add to the
        // memory in use when the child starts.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // With no setting written, the message has to name a limit of 1024 MB.
    const std::string limit = std::to_string(c.limitMB != 0 ? c.limitMB : 1024) + " MB a picture may use";
    const int status = testing_support::runInChildWithin(60, [&] {
        // Must come before the read, which weighs the copies the later operation will make along
        // with the picture itself.
        files.SetOperationMemory(imaging::MemoryBudget::copiesOfPicture(c.operationCopies));
        PictureRecord record;
        const bool read = files.ReadPicture(path, record);
        // The two are equal only when the outcome is wrong: a picture read that should be refused,
        // or one refused that should be read.
        if (read == c.refused)
            return false;
        const bool said =
            c.refused ? ui.messages.size() == 1 && ui.messages[0].text.find(limit) != std::string::npos
                      : ui.messages.empty();
        return said && (!c.refused || picture_bombs::peakMegabytes() < 300);
    });
    EXPECT_EQ(status, 0);
}

std::vector<std::uint8_t> smallBmp() {
    PictureRecord r;
    // 1024 x 1024 x 3 bytes are exactly 3 MB. That alone would fit the 4 MB limit of one case, so
    // its refusal shows that more than the decoded pixels is counted; 16 MB is enough even with
    // one extra copy.
    r.image = imaging::Image::rgb(1024, 1024);
    r.format = imaging::kFormatBmp;
    auto dest = imaging::Dest::openMemory();
    imaging::IS40_WriteBMP(*dest, r.image);
    return dest->takeMemory();
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CFileManagerBudget,
    testing::Values(BudgetCase{"InterlacedPngBombRead", picture_bombs::interlacedPng, 0, 0, true},
                    BudgetCase{"RunLengthBmpBombTurned", picture_bombs::rleBmp, 1, 0, true},
                    BudgetCase{"SmallPictureOverASmallLimit", smallBmp, 0, 4, true},
                    BudgetCase{"SmallPictureUnderTheLimit", smallBmp, 1, 16, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SparseCase {
    const char* name;
    std::vector<std::uint8_t> head;
    // The text that follows the path. Only the start of the message is compared, so it may stop in
    // the middle of a number.
    const char* message;
};

class CFileManagerSparse : public CFileManagerTest, public testing::WithParamInterface<SparseCase> {};

// A 3 GB file was once read whole (16.9 s, 3.16 GB) before it was found not
// to be a picture. The file is sparse: long on paper, nothing on disk.
TEST_P(CFileManagerSparse, IsRefusedWithoutBeingRead) {
    const std::string path = dir.file("big.dat");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(GetParam().head.data()),
                  static_cast<std::streamsize>(GetParam().head.size()));
    }
    // Lengthens the file with a hole that reads as zeros. The ull suffix is needed because 3 << 30
    // is 3221225472, too large for an int.
    std::filesystem::resize_file(path, 3ull << 30);
    const std::string expected = std::string("Cannot read picture file (") + path + GetParam().message;
    const int status = testing_support::runInChildWithin(60, [&] {
        // Taken inside the child, so the difference covers this one read. It must stay under 1 MB
        // of the 3 GB.
        const long long before = bytesRead();
        PictureRecord record;
        const bool read = files.ReadPicture(path, record);
        const long long readBytes = bytesRead() - before;
        return !read && ui.messages.size() == 1 && ui.messages[0].text.rfind(expected, 0) == 0 &&
               readBytes < (1 << 20) && picture_bombs::peakMegabytes() < 300;
    });
    EXPECT_EQ(status, 0);
}

// The bitmap claims 16000 x 16000, which is 256 million pixels and so not above the size limit. It
// is the memory it would need that has to stop it.
INSTANTIATE_TEST_SUITE_P(
    Files, CFileManagerSparse,
    testing::Values(SparseCase{"NotAPicture", bytesOf("just some notes\n"), "). The file may be corrupted!"},
                    SparseCase{"BitmapLargerThanTheBudget", bmpHead(16000, 16000), "). It would need 3"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(CFileManagerNotes, AProfileDroppedForItsSizeIsNotedWithTheFile) {
    TempDir dir;
    platform::ScriptedUserInterface ui;
    CFileManager files(ui);
    // One size on each side of the 4 MB limit. Even 200000 bytes exceed the 64 KB that one JPEG
    // segment can hold, so both profiles have to be split on writing and joined again on reading.
    for (const std::size_t size : {std::size_t{200000}, std::size_t{5} << 20}) {
        // Only the header matters to the checks: size, colour space, signature.
        PictureRecord out;
        out.image = gradient(16, 16);
        out.image.iccProfile.assign(size, 0);
        auto& p = out.image.iccProfile;
        // Stores the size with its highest byte first, as ICC headers do: 200000 becomes 0, 3, 13,
        // 64.
        for (int i = 0; i < 4; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
        std::copy_n("RGB ", 4, p.begin() + 16);
        std::copy_n("acsp", 4, p.begin() + 36);
        out.format = 3;
        out.jpegQuality = 80;
        const std::string path = dir.file("profile-" + std::to_string(size) + ".jpg");
        ASSERT_TRUE(files.WritePicture(path, out)) << out.errorText;

        (void)engine::PictureNotes::take();
        PictureRecord in;
        ASSERT_TRUE(files.ReadPicture(path, in));
        // The notes are shared by the whole process. They were taken once just before the read, so
        // what comes out here belongs to this read and not to the write or the earlier pass.
        const auto notes = engine::PictureNotes::take();
        if (size <= imaging::kMaxIccProfileBytes) {
            EXPECT_EQ(in.image.iccProfile.size(), size);
            EXPECT_TRUE(notes.empty());
        } else {
            EXPECT_TRUE(in.image.iccProfile.empty());
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], path + ": its colour profile of 5 MB was dropped (a profile may take at most 4 MB); "
                                       "its colours are taken as sRGB");
        }
        EXPECT_TRUE(ui.messages.empty()) << "a note, not a failure";
    }
}

// A failed write names the system's reason after the code. Each case runs
// in a child process with a file system of its own (a small tmpfs in a
// private mount namespace), or as an ordinary user, and hands back the
// record's text through a pipe.
struct ReasonCase {
    const char* label;
    const char* mountOptions; // null: no mount, the child drops to an ordinary user
    // An 8 x 8 BMP takes 246 bytes and fits anywhere, so only the rights can stop it. At 200 x 200
    // it takes 120054 bytes, far more than the 16 KB file system holds.
    int pictureSide;
    const char* reason;
};

class WriteFailureReasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(WriteFailureReasons, FollowTheCode) {
    const ReasonCase& c = GetParam();
    TempDir dir;
    const std::string folder = dir.file("fs");
    std::filesystem::create_directories(folder);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Empties the output buffers before the fork; otherwise the child would inherit unprinted text
    // and could print it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through _exit, so it neither runs the remaining tests nor destroys its
    // copy of dir, which would delete the folder the parent still uses. Exit code 125 means that
    // the surroundings could not be set up.
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (c.mountOptions) {
            // The order matters: first a mount namespace of its own, then all mounts made private
            // so that nothing spreads to the host, then the tmpfs, and only then the change to
            // read-only. In the other branch the group is given up before the user, because after
            // setuid the process may no longer change its group.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0 ||
                (std::string(c.mountOptions) == "ro" &&
                 ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0))
                ::_exit(125);
        } else if (::geteuid() == 0 && (::setgid(testing_support::kUnprivilegedId) != 0 ||
                                         ::setuid(testing_support::kUnprivilegedId) != 0)) {
            ::_exit(125);
        }
        platform::ScriptedUserInterface ui;
        CFileManager files(ui);
        PictureRecord record;
        record.image = noise(c.pictureSide, c.pictureSide);
        record.format = 1; // BMP: its size is known in advance
        const bool written = files.WritePicture(folder + "/out.bmp", record);
        // An unexpected success sends "written", which then fails the comparison in the parent
        // with a readable text.
        const std::string text = written ? "written" : record.errorText;
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[256];
    // Reads until the pipe reports its end, which happens only once every write end is closed; the
    // parent has therefore closed its own before this loop.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A machine that does not allow mounts or a change of user skips the case instead of failing
    // it.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
        GTEST_SKIP() << "no private file system or ordinary user here";
    // The code is 4 in all the cases; only the reason in brackets tells them apart.
    EXPECT_EQ(text, std::string("Cannot write to file. : -err.code- 4 (") + c.reason + ")");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailureReasons,
                         ::testing::Values(ReasonCase{"ReadOnly", "ro", 8, "Read-only file system"},
                                           ReasonCase{"Full", "rw", 200, "No space left on device"},
                                           ReasonCase{"NotYours", nullptr, 8, "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
