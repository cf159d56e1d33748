/*
 * Drives the dialog through its named child widgets and compares what they show with what the
 * settings store and a batch job receive. A store value has to be in place before the dialog is
 * built, because the tests expect the widgets to reflect it straight after construction. Accepting
 * writes the choice and the shared output values, while rejecting leaves the store without even
 * its root.
 */
#include "dialogs/strip/CRemovePersonalData.h"

#include "DialogFixture.h"
#include "dialogs/widgets/CBrowseEditBox.h"
#include "engine/BatchJob.h"

#include <QLabel>
#include <QPushButton>

namespace {

// checked() is compared as a whole vector against one name, so each such check also proves that
// the other two levels are off.
const std::initializer_list<const char*> kLevelRadios = {"levelLocation", "levelPersonal", "levelAll"};

class CRemovePersonalDataTest : public testing_support::DialogFixture {};

} // namespace

// A first run offers "Camera and owner", cleaned copies named apart in the
// default folder, and says that nothing is re-encoded; OK stores the choice.
TEST_F(CRemovePersonalDataTest, FirstRunStateAndWhatItsOkStores) {
    CRemovePersonalData dlg(ui);
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Remove personal data");
    EXPECT_EQ(checked(dlg, kLevelRadios), std::vector<std::string>{"levelPersonal"});
    EXPECT_EQ(radio(dlg, "levelAll")->text(), "&Everything except orientation and colour profile");
    EXPECT_NE(dlg.findChild<QLabel*>("noReencoding")->text().indexOf("Nothing is re-encoded"), -1);
    EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_TRUE(radio(dlg, "newName")->isChecked());
    EXPECT_FALSE(rootExists()) << "opening never writes";

    // Level 1 differs from the preselected level 2, so the stored number must come from this click
    // and not from the default.
    radio(dlg, "levelLocation")->setChecked(true);
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(storedNames(), sorted({"PersonalDataChoice", "JpegQuality", "FileName", "Overwrite", "CustomPath"}));
    EXPECT_EQ(number("PersonalDataChoice"), 1);
    EXPECT_EQ(number("FileName"), 1);
    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.stripLevel, 1);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.customFolder, defaultFolder());
}

// The stored choice and shared output options come back; a stored number
// that is no level shows the first-run one.
TEST_F(CRemovePersonalDataTest, StoredChoicesAreShown) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "levelLocation"}, {2, "levelPersonal"}, {3, "levelAll"}, {0, "levelPersonal"}, {9, "levelPersonal"}};
    // Both values are the reverse of the first-run state: Overwrite 1 selects the source folder,
    // which disables the folder box and its browse button, and FileName 0 selects the unchanged
    // name.
    storeNumber("Overwrite", 1);
    storeNumber("FileName", 0);
    for (const auto& [stored, shown] : cases) {
        storeNumber("PersonalDataChoice", stored);
        CRemovePersonalData dlg(ui);
        EXPECT_EQ(checked(dlg, kLevelRadios), std::vector<std::string>{shown}) << stored;
        EXPECT_TRUE(radio(dlg, "sameAsSource")->isChecked());
        EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, false));
        EXPECT_TRUE(radio(dlg, "sameName")->isChecked());
    }
}

TEST_F(CRemovePersonalDataTest, CancelStoresNothing) {
    CRemovePersonalData dlg(ui);
    radio(dlg, "levelAll")->setChecked(true);
    dlg.reject();
    EXPECT_FALSE(rootExists());
}
