/*
 * Takes the extension object through the calls a file manager makes: Initialize receives the
 * selected paths, QueryContextMenu inserts the submenu, GetCommandString answers text requests and
 * InvokeCommand runs a command. Initialize has to come before the menu, because an empty picture
 * list yields no entry. Commands are named by their offset from the first menu identifier, and the
 * menu and invocation tests rely on the same offsets. Dialogs, launches and messages end up in the
 * harness's recorders, which the tests read after each call.
 */
#include "extension/CResizeShellExt.h"

#include "PictureFiles.h"
#include "ShellExtHarness.h"
#include "extension/MenuBitmaps.h"
#include "platform/shell/FileListDataObject.h"

#include <filesystem>
#include <gtest/gtest.h>

using extension::CResizeShellExt;
using platform::ComPtr;
using platform::HRESULT;
using platform::Menu;
using platform::MenuItemKind;
using namespace testing_support;

namespace {

// A data object of another kind, without a file list.
class NoFilesDataObject final : public platform::DataObject {
public:
    std::optional<std::vector<std::string>> fileList() const override { return std::nullopt; }
};

class CResizeShellExtTest : public ShellExtHarness {
protected:
    ComPtr<CResizeShellExt> ext{CResizeShellExt::create(services())};

    // The name may contain a subfolder, so the parent folders are created before the bytes are
    // written.
    std::string make(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeBytes(path, bytes);
        return path;
    }

    // The data object lives only for this call. The extension has to take the paths out during
    // Initialize, since later calls work after the data object is gone.
    HRESULT initialize(const std::vector<std::string>& paths) {
        const platform::FileListDataObject data(paths);
        return ext->Initialize("", &data, "");
    }

    // Initializes with one JPEG so the menu has something to show.
    void withOnePicture() { ASSERT_EQ(initialize({make("one.jpg", jpegBytes())}), platform::S_OK); }
};

// Content decides, not the extension: JPEG bytes in "photo.txt" are kept, while text in "x.jpg" is
// dropped. A folder with a picture's name and a missing file are dropped as well, and the call
// still gives S_OK because pictures remain.
TEST_F(CResizeShellExtTest, KeepsPicturesByContentSortedCaseInsensitively) {
    const std::string b = make("b.JPG", jpegBytes());
    const std::string a = make("A.jpg", jpegBytes());
    const std::string c = make("c.png", pngBytes());
    const std::string photoTxt = make("photo.txt", jpegBytes());
    const std::string fakeJpg = make("x.jpg", textBytes());
    // The blank, the quotes and the line break in this path must come through unchanged.
    const std::string tga = make("sub dir/\"quoted\" name\n.tga", tgaBytes());
    const std::string bmp = make("\xc3\x89t\xc3\xa9.bmp", bmpBytes());
    std::filesystem::create_directory(dir.file("folder.jpg"));

    EXPECT_EQ(
        initialize({c, fakeJpg, b, dir.file("folder.jpg"), photoTxt, dir.file("missing.jpg"), a, tga, bmp}),
        platform::S_OK);
    // Case-folded order: "a.jpg" < "b.jpg" < "c.png" < "photo.txt" < "sub dir/..." < "été.bmp".
    EXPECT_EQ(ext->pictures(), (std::vector<std::string>{a, b, c, photoTxt, tga, bmp}));
}

// S_FALSE counts as success in COM, so a host does not treat such a selection as a failure. The
// rows are a folder, two text files of which one is named like a picture, an empty file and an
// empty selection.
TEST_F(CResizeShellExtTest, SelectionsWithoutPicturesGiveFalseSuccessAndNoMenu) {
    std::filesystem::create_directory(dir.file("photos"));
    const std::vector<std::vector<std::string>> selections = {
        {dir.file("photos")},
        {make("notes.txt", textBytes()), make("x.jpg", textBytes())},
        {make("empty.png", {})},
        {},
    };
    for (const auto& selection : selections) {
        EXPECT_EQ(initialize(selection), platform::S_FALSE);
        EXPECT_TRUE(ext->pictures().empty());
        Menu menu;
        // Zero means that no identifiers were used, so the host may give the same range to the
        // next extension.
        EXPECT_EQ(ext->QueryContextMenu(&menu, 0, 100, 200, platform::CMF_NORMAL), 0);
        EXPECT_TRUE(menu.empty());
    }
}

// A missing list is an error, unlike the empty list above, which is merely S_FALSE. A null data
// object is treated the same way.
TEST_F(CResizeShellExtTest, DataWithoutAFileListIsAnInvalidArgument) {
    const NoFilesDataObject noFiles;
    EXPECT_EQ(ext->Initialize("", &noFiles, ""), platform::E_INVALIDARG);
    EXPECT_EQ(ext->Initialize("", nullptr, ""), platform::E_INVALIDARG);
}

// Offsets 0 to 12 keep their commands; "Remove personal data..." takes the
// next free one, 13, and shows after Crop.
TEST_F(CResizeShellExtTest, MenuUsesFourteenIdentifiersFromTheFirst) {
    withOnePicture();
    Menu menu;
    menu.insertCommand(0, 1, "Open");
    // The result is the highest offset plus one, 13 + 1 = 14, which tells the host where free
    // identifiers begin. The range 100 to 101 has room for two, yet the full menu is inserted.
    ASSERT_EQ(ext->QueryContextMenu(&menu, 1, 100, 101, platform::CMF_NORMAL), 14)
        << "the last identifier is not consulted";
    ASSERT_EQ(menu.count(), 2u);
    // The host's item stays at position 0 and the new entry takes the requested position 1.
    const platform::MenuItem& entry = menu.item(1);
    EXPECT_EQ(entry.kind, MenuItemKind::Popup);
    EXPECT_EQ(entry.text, "Lumetra Pro");
    ASSERT_TRUE(entry.submenu);

    struct Expected {
        MenuItemKind kind;
        const char* text;
        bool bitmap;
        std::uint32_t offset;
    };
    // Rows are in display order, and offsets do not follow it throughout: position 8 holds offset
    // 13 and position 9 holds offset 8. Separators use up offsets too, so with 100 as the first
    // identifier they get 106, 108 and 110. A doubled ampersand is how a menu text shows a single
    // one.
    const Expected expected[] = {
        {MenuItemKind::Command, " Rotate", true, 0},
        {MenuItemKind::Command, " Resize", true, 1},
        {MenuItemKind::Command, " Caption && Frame", true, 2},
        {MenuItemKind::Command, " Effects/Filters", true, 3},
        {MenuItemKind::Command, " Rename", true, 4},
        {MenuItemKind::Command, " Format conversion", true, 5},
        {MenuItemKind::Separator, "", false, 6},
        {MenuItemKind::Command, " Crop", true, 7},
        {MenuItemKind::Command, " Remove personal data...", true, 13},
        {MenuItemKind::Separator, "", false, 8},
        {MenuItemKind::Command, " Upload to Flickr", true, 9},
        {MenuItemKind::Separator, "", false, 10},
        {MenuItemKind::Command, " About", false, 11},
        {MenuItemKind::Command, " Help", false, 12},
    };
    const Menu& sub = *entry.submenu;
    ASSERT_EQ(sub.count(), std::size(expected));
    for (std::size_t i = 0; i < sub.count(); ++i) {
        // Adds the position to a failure message, since the checks below look alike for each row.
        SCOPED_TRACE(i);
        EXPECT_EQ(sub.item(i).kind, expected[i].kind);
        EXPECT_EQ(sub.item(i).id, 100 + expected[i].offset);
        EXPECT_EQ(sub.item(i).text, expected[i].text);
        EXPECT_EQ(sub.item(i).uncheckedBitmap != nullptr, expected[i].bitmap);
        EXPECT_EQ(sub.item(i).checkedBitmap, nullptr);
    }
    // Looks up by identifier, not position: 100 plus Help's offset 12.
    EXPECT_EQ(sub.findById(112)->text, " Help");
    ASSERT_TRUE(entry.uncheckedBitmap);
    EXPECT_TRUE(entry.uncheckedBitmap->valid());
    EXPECT_EQ(entry.uncheckedBitmap->width, extension::MenuBitmaps::kSize);
    // Each item has its own picture.
    EXPECT_NE(sub.item(0).uncheckedBitmap->rgba, sub.item(1).uncheckedBitmap->rgba);
}

// Seven host items occupy positions 0 to 6. Inserting at 5 pushes the former items 5 and 6 to 6
// and 7, so the neighbours checked below are host items and must not receive a picture meant for
// the entry.
TEST_F(CResizeShellExtTest, EntryAtIndexFiveKeepsItsBitmaps) {
    withOnePicture();
    Menu menu;
    for (std::uint32_t i = 0; i < 7; ++i)
        menu.insertCommand(i, i + 1, "host item");
    ASSERT_EQ(ext->QueryContextMenu(&menu, 5, 1000, 2000, platform::CMF_NORMAL), 14);
    ASSERT_EQ(menu.item(5).kind, MenuItemKind::Popup);
    EXPECT_TRUE(menu.item(5).uncheckedBitmap);
    EXPECT_FALSE(menu.item(4).uncheckedBitmap);
    EXPECT_FALSE(menu.item(6).uncheckedBitmap);
    const Menu& sub = *menu.item(5).submenu;
    // These are positions, not offsets: 8 is the personal data command and 10 the upload. Left out
    // are the separators at 6, 9 and 11, and About and Help at 12 and 13, which have no bitmap.
    for (std::size_t position : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 10u})
        EXPECT_TRUE(sub.item(position).uncheckedBitmap) << position;
}

// The default-only flag must be tested as a bit, because it arrives here combined with another
// flag. The host's menu keeps its single item. A null menu is an error rather than a count of
// zero.
TEST_F(CResizeShellExtTest, DefaultOnlyRequestAddsNothing) {
    withOnePicture();
    Menu menu;
    menu.insertCommand(0, 1, "Open");
    EXPECT_EQ(ext->QueryContextMenu(&menu, 0, 100, 200, platform::CMF_DEFAULTONLY | platform::CMF_EXPLORE),
              0);
    EXPECT_EQ(menu.count(), 1u);
    EXPECT_EQ(ext->QueryContextMenu(nullptr, 0, 100, 200, platform::CMF_NORMAL), platform::E_INVALIDARG);
}

struct CommandStringCase {
    std::uintptr_t offset;
    std::uint32_t kind;
    // Counted in characters with the terminator included, so 10 leaves room for nine characters of
    // text.
    std::uint32_t capacity;
    HRESULT result;
    std::string text; // expected content, UTF-8
};

class CommandStringTest : public CResizeShellExtTest,
                          public testing::WithParamInterface<CommandStringCase> {};

// Both buffers are filled with "#" beforehand, so a character the call did not write can be
// recognised. The Unicode bit of the request picks the buffer that is passed, and the other stays
// as a control.
TEST_P(CommandStringTest, AnswersOnlyOffsetZeroHelpAndWideRequests) {
    const CommandStringCase& c = GetParam();
    std::u16string wide(64, u'#');
    std::string narrow(64, '#');
    const bool isWide = (c.kind & platform::GCS_UNICODE) != 0;
    void* buffer = isWide ? static_cast<void*>(wide.data()) : static_cast<void*>(narrow.data());
    EXPECT_EQ(ext->GetCommandString(c.offset, c.kind, nullptr, buffer, c.capacity), c.result);
    // A refused request must leave the buffers untouched, without even an empty string in them.
    if (c.result != platform::S_OK) {
        EXPECT_EQ(wide, std::u16string(64, u'#'));
        EXPECT_EQ(narrow, std::string(64, '#'));
        return;
    }
    // With no room at all the call still succeeds, but not even the terminator may be written.
    if (c.capacity == 0) {
        EXPECT_EQ(isWide ? wide[0] : char16_t(narrow[0]), u'#');
        return;
    }
    if (isWide) {
        // Widening character by character is enough here because the help text is plain ASCII.
        EXPECT_EQ(std::u16string(wide.c_str()), std::u16string(c.text.begin(), c.text.end()));
        // The terminator sits at index size, so size + 1 is the first untouched place. With
        // capacity 10, text fills 0 to 8, the terminator is at 9 and index 10 must still hold "#".
        EXPECT_EQ(wide[c.text.size() + 1], u'#') << "nothing written past the terminator";
    } else {
        EXPECT_EQ(std::string(narrow.c_str()), c.text);
        EXPECT_EQ(narrow[c.text.size() + 1], '#');
    }
}

const std::string kHelp = "This is the simple shell extension's help";

// At offset 0 the wide verb and validate requests receive the help text as well, while their
// narrow forms are refused. Capacity 5 cuts the text to "This", and capacity 1 leaves just the
// terminator. Offsets 3 and 12 are commands of the menu but have no text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CommandStringTest,
    testing::Values(CommandStringCase{0, platform::GCS_HELPTEXTW, 10, platform::S_OK, kHelp.substr(0, 9)},
                    CommandStringCase{0, platform::GCS_HELPTEXTW, 64, platform::S_OK, kHelp},
                    CommandStringCase{0, platform::GCS_VERBW, 64, platform::S_OK, kHelp},
                    CommandStringCase{0, platform::GCS_VALIDATEW, 64, platform::S_OK, kHelp},
                    CommandStringCase{0, platform::GCS_HELPTEXTA, 64, platform::S_OK, kHelp},
                    CommandStringCase{0, platform::GCS_HELPTEXTA, 5, platform::S_OK, kHelp.substr(0, 4)},
                    CommandStringCase{0, platform::GCS_HELPTEXTA, 1, platform::S_OK, ""},
                    CommandStringCase{0, platform::GCS_HELPTEXTW, 0, platform::S_OK, ""},
                    CommandStringCase{0, platform::GCS_VERBA, 64, platform::E_INVALIDARG, ""},
                    CommandStringCase{0, platform::GCS_VALIDATEA, 64, platform::E_INVALIDARG, ""},
                    CommandStringCase{3, platform::GCS_HELPTEXTW, 64, platform::E_INVALIDARG, ""},
                    CommandStringCase{12, platform::GCS_HELPTEXTA, 64, platform::E_INVALIDARG, ""}),
    [](const testing::TestParamInfo<CommandStringCase>& info) {
        // The test framework accepts only letters, digits and underscores in these names and needs
        // them unique, so the three numbers that tell the cases apart are joined.
        const CommandStringCase& c = info.param;
        return "Offset" + std::to_string(c.offset) + "Kind" + std::to_string(c.kind) + "Capacity" +
               std::to_string(c.capacity);
    });

// Pictures are loaded first, so a refusal cannot come from an empty selection. Verbs given by name
// are refused, even "resize". Offsets 6, 8 and 10 are separators, and 14 is one past the last
// command. The low 16 bits of 0x10001 are 1, so cutting the offset to 16 bits would wrongly start
// Resize.
TEST_F(CResizeShellExtTest, RefusedVerbsShowNothing) {
    withOnePicture();
    const platform::CommandInfo refused[] = {
        platform::CommandInfo::fromName("resize"),  platform::CommandInfo::fromName(""),
        platform::CommandInfo::fromOffset(6),       platform::CommandInfo::fromOffset(8),
        platform::CommandInfo::fromOffset(10),      platform::CommandInfo::fromOffset(14),
        platform::CommandInfo::fromOffset(0x10001), platform::CommandInfo::fromOffset(0xFFFFFFFF),
    };
    for (const auto& info : refused)
        EXPECT_EQ(ext->InvokeCommand(info), platform::E_INVALIDARG);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(runner.shown.empty());
    EXPECT_TRUE(launcher.launches.empty());
    EXPECT_TRUE(browsed.empty());
    EXPECT_EQ(aboutShown, 0);
}

// Cancelling is a normal outcome: the dialog is recorded as shown, no batch follows and the host
// still gets S_OK.
TEST_F(CResizeShellExtTest, CancelledResizeSucceedsWithoutABatch) {
    withOnePicture();
    runner.confirm = false;
    EXPECT_EQ(ext->InvokeCommand(platform::CommandInfo::fromOffset(1)), platform::S_OK);
    ASSERT_EQ(runner.shown.size(), 1u);
    EXPECT_EQ(runner.shown[0].operation, engine::OperationKind::Resize);
    EXPECT_TRUE(runner.batches.empty());
}

TEST_F(CResizeShellExtTest, EachPictureCommandOpensItsOperation) {
    const std::string a = make("a.jpg", jpegBytes());
    const std::string b = make("b.png", pngBytes());
    // Passed in reverse, so the batches below also show that they receive the sorted list.
    ASSERT_EQ(initialize({b, a}), platform::S_OK);
    runner.confirm = true;
    // Offset 6 has no row because it is a separator.
    const std::pair<std::uint32_t, engine::OperationKind> commands[] = {
        {0, engine::OperationKind::Rotate},       {1, engine::OperationKind::Resize},
        {2, engine::OperationKind::CaptionFrame}, {3, engine::OperationKind::Effects},
        {4, engine::OperationKind::Rename},       {5, engine::OperationKind::Convert},
        {7, engine::OperationKind::Crop},
    };
    for (const auto& [offset, kind] : commands) {
        // Emptied on each round, so that entry 0 belongs to the command just invoked.
        runner.batches.clear();
        EXPECT_EQ(ext->InvokeCommand(platform::CommandInfo::fromOffset(offset)), platform::S_OK);
        ASSERT_EQ(runner.batches.size(), 1u) << offset;
        EXPECT_EQ(runner.batches[0].operation, kind);
        EXPECT_EQ(runner.batches[0].pictures, (std::vector<std::string>{a, b}));
    }
}

TEST_F(CResizeShellExtTest, ChoicesOfTheDialogReachTheBatch) {
    const std::string a = make("a.jpg", jpegBytes());
    const std::string b = make("b.jpg", jpegBytes());
    const std::string c = make("c.jpg", jpegBytes());
    ASSERT_EQ(initialize({c, b, a}), platform::S_OK);
    runner.confirm = true;
    // Runs in place of the user's choices and edits the job before it becomes a batch. The list is
    // sorted by then, so shrinking it to one leaves "a.jpg" although "c.jpg" was passed first.
    runner.onOptions = [](engine::BatchJob& job) {
        // The crop window keeps only the picture it showed.
        job.pictures.resize(1);
        job.maxFileSizeOn = 1;
        job.maxFileSizeKB = 300;
    };
    EXPECT_EQ(ext->InvokeCommand(platform::CommandInfo::fromOffset(7)), platform::S_OK);
    ASSERT_EQ(runner.batches.size(), 1u);
    EXPECT_EQ(runner.batches[0].pictures, std::vector<std::string>{a});
    EXPECT_EQ(runner.batches[0].maxFileSizeOn, 1);
    EXPECT_EQ(runner.batches[0].maxFileSizeKB, 300);
    // The dialog changed the job's own list, so a later command on the same menu still works on
    // three pictures.
    EXPECT_EQ(ext->pictures().size(), 3u) << "the menu's list stays whole";
}

TEST_F(CResizeShellExtTest, AnswersItsInterfacesAndIgnoresMenuMessages) {
    ComPtr<platform::IUnknown> unknown;
    ComPtr<platform::IContextMenu> menu;
    ComPtr<platform::IContextMenu3> menu3;
    EXPECT_EQ(ext->QueryInterface(platform::IID_IUnknown, unknown.put()), platform::S_OK);
    // A pointer to the second version of the interface can be held as the first, because the later
    // one extends the earlier and begins with the same methods.
    EXPECT_EQ(ext->QueryInterface(platform::IID_IContextMenu2, menu.put()), platform::S_OK);
    EXPECT_EQ(ext->QueryInterface(platform::IID_IContextMenu3, menu3.put()), platform::S_OK);
    // Starts out non-null, so the null found after the failed query proves that the call cleared
    // it.
    void* none = &none;
    EXPECT_EQ(ext->QueryInterface(platform::IID_IClassFactory, &none), platform::E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    std::intptr_t result = 7;
    EXPECT_EQ(menu3->HandleMenuMsg(0x117, 0, 0), platform::S_OK);
    EXPECT_EQ(menu3->HandleMenuMsg2(0x2C, 1, 2, &result), platform::S_OK);
    // The result pointer is optional, and null must not be written through.
    EXPECT_EQ(menu3->HandleMenuMsg2(0x2C, 1, 2, nullptr), platform::S_OK);
}

} // namespace
