/*
 * Checks that FileListDataObject keeps paths in the order given and that fromArguments makes
 * relative ones absolute.
 */
#include "TempDir.h"
#include "platform/shell/FileListDataObject.h"

#include <filesystem>
#include <gtest/gtest.h>

using platform::FileListDataObject;

TEST(ShellFileListDataObjectTest, HoldsThePathsInOrder) {
    const FileListDataObject data({"/b.jpg", "/a.jpg"});
    ASSERT_TRUE(data.fileList());
    EXPECT_EQ(*data.fileList(), (std::vector<std::string>{"/b.jpg", "/a.jpg"}));
}

TEST(ShellFileListDataObjectTest, ArgumentsBecomeAbsoluteAndOtherwiseUnchanged) {
    testing_support::TempDir dir;
    const auto cwd = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back right after the call.
    std::filesystem::current_path(dir.path());
    const auto data = FileListDataObject::fromArguments(
        {"a b.jpg", "/abs/x.jpg", "", "say \"cheese\"\n.jpg", "../up.jpg", "-dash.jpg", "\xc3\xa9.png"});
    std::filesystem::current_path(cwd);
    const std::string here = std::filesystem::canonical(dir.path()).string();
    // Seven arguments give six paths: the empty one is dropped, while "../up.jpg" keeps its dots
    // unresolved.
    EXPECT_EQ(*data.fileList(),
              (std::vector<std::string>{here + "/a b.jpg", "/abs/x.jpg", here + "/say \"cheese\"\n.jpg",
                                        here + "/../up.jpg", here + "/-dash.jpg", here + "/\xc3\xa9.png"}));
}
