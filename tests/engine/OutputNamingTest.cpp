/*
 * Pins down how paths are taken apart, how the path of a result is put together from folder,
 * suffix and extension, and how an unchanged picture is copied. The naming checks use paths that
 * need not exist; only the copy check works on real files, in a temporary folder.
 */
#include "engine/OutputNaming.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
using testing_support::TempDir;

TEST(OutputNamingTest, SplitsAtTheLastSeparatorAndDot) {
    struct Case {
        const char* path;
        PathParts want;
    };
    // Folder, title and extension joined together give the path again, which is why the folder
    // keeps its slash. A dot in the folder does not count, and a name without a dot is all
    // extension.
    const Case cases[] = {
        {"/photos/trip.one.jpg", {"/photos/", "trip.one.jpg", "trip.one", ".jpg"}},
        {"/photos/photo", {"/photos/", "photo", "", "photo"}},
        {"/a.b/photo", {"/a.b/", "photo", "", "photo"}},
        {"photo.png", {"", "photo.png", "photo", ".png"}},
        {"/x/.hidden", {"/x/", ".hidden", "", ".hidden"}},
    };
    for (const Case& c : cases) {
        const PathParts p = splitPath(c.path);
        EXPECT_EQ(p.folder, c.want.folder) << c.path;
        EXPECT_EQ(p.fileName, c.want.fileName) << c.path;
        EXPECT_EQ(p.title, c.want.title) << c.path;
        EXPECT_EQ(p.extension, c.want.extension) << c.path;
    }
}

TEST(OutputNamingTest, ResultPathByDestinationAndSuffix) {
    struct Case {
        const char* source;
        const char* customFolder;
        bool addSuffix;
        const char* suffix;
        const char* want;
    };
    // The suffix goes between title and extension and is ignored when switched off. A custom
    // folder works with or without a slash at its end.
    const Case cases[] = {
        {"/a/b.jpg", "", true, "_800x600", "/a/b_800x600.jpg"},
        {"/a/b.jpg", "", false, "_800x600", "/a/b.jpg"},
        {"/a/b.jpg", "/out", false, "_800x600", "/out/b.jpg"},
        {"/a/b.jpg", "/out/", true, "_rot", "/out/b_rot.jpg"},
        {"/a/trip.one.jpg", "", true, "_rot", "/a/trip.one_rot.jpg"},
        // A name without a dot: empty title, the whole name as extension.
        {"/a/photo", "", true, "_rot", "/a/_rotphoto"},
        {"/a/b c é.png", "/my out", true, "_caf", "/my out/b c é_caf.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resultPath(c.source, c.customFolder, c.addSuffix, c.suffix), c.want) << c.source;
}

TEST(OutputNamingTest, ConvertedPathReplacesTheExtension) {
    struct Case {
        const char* source;
        const char* customFolder;
        bool addSuffix;
        int format;
        const char* want;
    };
    // A name without a dot gets the new extension added here, not swapped, so "photo" becomes
    // "photo.pcx".
    const Case cases[] = {
        {"/a/b.jpeg", "", false, 4, "/a/b.png"},
        {"/a/b.jpg", "", false, 3, "/a/b.jpg"},
        {"/a/b.tif", "", false, 6, "/a/b.tiff"},
        {"/a/b.jpg", "", true, 1, "/a/b_cnv.bmp"},
        {"/a/b.jpg", "/out", true, 4, "/out/b_cnv.png"},
        {"/a/b.jpg", "/out", false, 14, "/out/b.tga"},
        {"/a.d/photo", "", false, 5, "/a.d/photo.pcx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertedPath(c.source, c.customFolder, c.addSuffix, extensionForFormat(c.format)), c.want)
            << c.source;
    // A number without an extension gives an empty string.
    EXPECT_EQ(extensionForFormat(2), "");
}

TEST(OutputNamingTest, UnchangedCopyGoesToTheCustomFolderOrStays) {
    EXPECT_EQ(unchangedCopyTarget("/a/b.jpg", ""), "/a/b.jpg");
    EXPECT_EQ(unchangedCopyTarget("/a/b.jpg", "/out"), "/out/b.jpg");
    // Unlike the folder part of splitPath, this has no slash at the end.
    EXPECT_EQ(folderOf("/a/b.jpg"), "/a");
    EXPECT_EQ(folderOf("b.jpg"), "");
}

TEST(OutputNamingTest, CopyUnchangedReplacesTargetsAndLeavesSelfCopiesAlone) {
    TempDir dir;
    const std::string src = dir.file("b.jpg");
    std::ofstream(src, std::ios::binary) << "picture bytes";
    std::filesystem::create_directory(dir.path() / "out");
    const std::string target = dir.file("out/b.jpg");
    std::ofstream(target, std::ios::binary) << "older";

    EXPECT_TRUE(copyUnchanged(src, target));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "picture bytes");

    // Copying a file onto itself has to be noticed before the target is opened, since truncating
    // it would destroy the source.
    EXPECT_TRUE(copyUnchanged(src, src));
    EXPECT_TRUE(copyUnchanged(src, dir.str() + "/./b.jpg")) << "the same file by another spelling";
    EXPECT_FALSE(copyUnchanged(dir.file("missing.jpg"), dir.file("out/m.jpg")));
    EXPECT_FALSE(copyUnchanged(src, dir.file("no/such/folder/b.jpg")));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/m.jpg")));
}
