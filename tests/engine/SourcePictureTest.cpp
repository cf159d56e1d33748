// One picture opened once: everything comes from the file as it was opened,
// even when another program replaces it meanwhile, each part read once.

#include "engine/SourcePicture.h"

#include "BatchFixtures.h"
#include "TempDir.h"
#include "engine/CExif.h"
#include "imaging/jpeg/JpegMarker.h"
#include "platform/fs/RegularFile.h"

#include <gtest/gtest.h>

namespace {

using namespace batch_fixtures;
using namespace processor_fixtures;
using engine::SourcePicture;
using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(SourcePicture, PixelsAndMetadataComeFromTheFileAsItWasOpened) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    ASSERT_TRUE(makeTaggedPicture(path, imaging::kFormatJpeg, true, 6));
    SourcePicture picture(path);
    ASSERT_TRUE(picture.opened());
    EXPECT_EQ(picture.format(), imaging::kFormatJpeg);

    // Another program puts a different picture, without metadata, in its place.
    const std::string other = dir.file("other.jpg");
    // The new picture is written under another name and then renamed over the old one. A rename
    // changes only which file the path leads to, so a descriptor that is already open still reads
    // the first picture; writing straight into the path would have changed the very file being
    // read.
    ASSERT_TRUE(writePicture(other, jpeg_fixtures::makePhoto(20, 10), imaging::kFormatJpeg));
    fs::rename(other, path);

    platform::ScriptedUserInterface ui;
    engine::CFileManager files(ui);
    engine::PictureRecord record;
    ASSERT_TRUE(files.ReadPicture(picture, record));
    EXPECT_EQ(patchGrid(record.image), "ABC/DEF");
    EXPECT_EQ(record.orientation, 6);
    EXPECT_NE(record.metadata.xmp.find(kCreator), std::string::npos);
    EXPECT_FALSE(record.metadata.iptc.empty());
    EXPECT_EQ(CExif::ReadExifNumber(picture, CExif::kOrientationTag), 6);
    // Reading by path opens the replacement, so the 0 proves that the swap took place and that the
    // values above can only come from the older descriptor.
    EXPECT_EQ(CExif::ReadExifNumber(path, CExif::kOrientationTag), 0) << "the new file has none";
}

TEST(SourcePicture, EachPartIsReadOnceFromTheOneDescriptor) {
    TempDir dir;
    const std::string path = dir.file("photo.tif");
    ASSERT_TRUE(makeTaggedPicture(path, imaging::kFormatTiff, true, 0));
    // The watch starts after the fixture is written and before the picture is opened, so the count
    // below is about SourcePicture and its readers.
    platform::FileOpenWatch watch;
    SourcePicture picture(path);
    const auto& dims = picture.tiffDims();
    ASSERT_TRUE(dims);
    // Equal addresses show that the second call hands out the stored result instead of parsing
    // again.
    EXPECT_EQ(&picture.tiffDims(), &dims);
    const imaging::MetadataBlocks& blocks = picture.metadata();
    EXPECT_EQ(&picture.metadata(), &blocks);
    EXPECT_NE(blocks.xmp.find(kRights), std::string::npos);
    EXPECT_EQ(picture.exif(), nullptr) << "a TIFF keeps no EXIF block of its own";
    EXPECT_EQ(engine::CFileManager::ReadOrientation(picture), 1);
    EXPECT_EQ(watch.opens(path), 1);
}

TEST(SourcePicture, AHeaderLongerThanItsFirstReadIsReadOn) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    ASSERT_TRUE(makeTaggedPicture(path, imaging::kFormatJpeg, true, 0));
    // Five full comment segments before everything else: 320 KB of header.
    auto bytes = jpeg_fixtures::readFile(path);
    std::vector<std::uint8_t> comments;
    // A segment's length field counts its own two bytes, so 0xFFFF leaves room for 65533 bytes of
    // text. With the two marker bytes each segment takes 65537 bytes, and five take 327685.
    for (int i = 0; i < 5; ++i) {
        comments.insert(comments.end(), {0xFF, 0xFE, 0xFF, 0xFF});
        comments.insert(comments.end(), 65533, 'c');
    }
    // The first two bytes are the start-of-image marker, which has to stay in front.
    bytes.insert(bytes.begin() + 2, comments.begin(), comments.end());
    jpeg_fixtures::writeFile(path, bytes);

    SourcePicture picture(path);
    ASSERT_NE(picture.jpegHeader(), nullptr);
    EXPECT_NE(picture.metadata().xmp.find(kCreator), std::string::npos);
    EXPECT_FALSE(picture.metadata().iptc.empty());
}

TEST(SourcePicture, SaysWhyAFileCannotBeOpened) {
    TempDir dir;
    fs::create_directories(dir.file("folder"));
    const SourcePicture folder(dir.file("folder"));
    EXPECT_EQ(folder.error(), platform::FileError::IsFolder);
    // After a failed open the accessors still answer, with a null source, empty blocks and the
    // upright orientation 1.
    SourcePicture missing(dir.file("missing.jpg"));
    EXPECT_EQ(missing.error(), platform::FileError::NotFound);
    EXPECT_EQ(missing.source(), nullptr);
    EXPECT_TRUE(missing.metadata().empty());
    EXPECT_TRUE(missing.exifBlock().empty());
    EXPECT_EQ(engine::CFileManager::ReadOrientation(missing), 1);
}

} // namespace
