// Every options dialog fits a 1280 x 900 screen at twice the scale (640 x
// 450 device-independent pixels, less a title bar) with all its texts
// unclipped.

#include "DialogFixture.h"
#include "dialogs/caption/CCaption.h"
#include "dialogs/convert/CConvertFormat.h"
#include "dialogs/effects/CEffects.h"
#include "dialogs/rename/CRename.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/strip/CRemovePersonalData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// One dialog to measure. The parameters are built when the tests are registered, before a fixture
// exists, so a case carries a function that makes the dialog inside the test body.
struct LayoutCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(platform::UserInterface&)> make;
};

class DialogLayoutTest : public testing_support::DialogFixture,
                         public testing::WithParamInterface<LayoutCase> {};

// Forty long paths, IMG_4711.JPG to IMG_4750.JPG, so the rename dialog is measured with a
// well-filled list.
std::vector<std::string> manyPictures() {
    std::vector<std::string> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back("/home/user/Pictures/Holiday 2008/IMG_" + std::to_string(4711 + i) + ".JPG");
    return pictures;
}

// Pictures for the previews: LUMETRA_SHOT_PICTURES (paths separated by
// colons) when set, so the screenshots show real photographs.
std::vector<std::string> shotPictures() {
    std::vector<std::string> pictures;
    if (const char* list = std::getenv("LUMETRA_SHOT_PICTURES")) {
        for (const QString& p : QString::fromUtf8(list).split(':', Qt::SkipEmptyParts))
            pictures.push_back(p.toStdString());
    }
    // Reached when the variable is unset, and also when it holds nothing but colons, since empty
    // parts are skipped.
    if (pictures.empty())
        pictures = {"/home/user/Pictures/a.jpg", "/home/user/Pictures/b.jpg"};
    return pictures;
}

// The effects dialog opening with the effect `code` and its panel.
std::unique_ptr<QDialog> effectsWith(platform::UserInterface& ui, std::uint32_t code) {
    // The effect is chosen through the settings, not through a constructor argument, so the number
    // has to be stored before the dialog is made.
    settings::CMyRegistry reg;
    // An EXPECT because the ASSERT macros only work in functions returning void. The number is
    // written only if the root could be opened.
    EXPECT_TRUE(reg.openForWriting() && reg.writeNumber("EfectsOptions", code));
    return std::make_unique<CEffects>(ui, shotPictures());
}

TEST_P(DialogLayoutTest, FitsASmallScreenWithEveryTextWhole) {
    std::unique_ptr<QDialog> dialog = GetParam().make(ui);
    dialog->show();
    if (const char* folder = std::getenv("LUMETRA_SHOTS_DIR")) {
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        // A failed save fails the test, so the folder named by the variable must already exist.
        EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(folder) + "/" + GetParam().name + ".png"));
    }
    // A dialog that can grow is judged at the smallest size it allows.
    dialog->resize(dialog->minimumSizeHint());
    QApplication::processEvents();
    const QSize size = dialog->size();
    // 1280 / 2 gives the 640; 900 / 2 gives 450, of which 30 are left for the title bar.
    EXPECT_LE(size.width(), 640) << size.width() << " x " << size.height();
    EXPECT_LE(size.height(), 420) << size.width() << " x " << size.height();
    // Every page of a dialog with tabs is looked at in turn.
    std::vector<std::pair<QTabWidget*, int>> pages{{nullptr, 0}};
    // The null entry stands for the dialog as it opens, so one without tabs is still checked once.
    // A dialog with three tabs gets four passes.
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            pages.emplace_back(tabs, i);
    for (const auto& [tabs, index] : pages) {
        if (tabs) {
            tabs->setCurrentIndex(index);
            // The page just brought up must be laid out before its widths are read.
            QApplication::processEvents();
        }
        const std::string page = tabs ? tabs->tabText(index).toStdString() + ": " : "";
        // Pages are saved at the smallest size, unlike the picture above, which shows the size the
        // dialog opened with.
        if (const char* folder = std::getenv("LUMETRA_SHOTS_DIR"); folder && tabs) {
            EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(folder) + "/" + GetParam().name + "-" +
                                            tabs->tabText(index) + ".png"));
        }
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            // Leaves out hidden controls and those on tab pages not in front, which findChildren
            // returns too.
            if (!b->isVisibleTo(dialog.get()))
                continue;
            // The accessible name is printed as well, as a button with only an icon has no text to
            // identify it by.
            EXPECT_GE(b->width(), b->sizeHint().width())
                << page << b->text().toStdString() << b->accessibleName().toStdString();
        }
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(dialog.get()))
                continue;
            // A wrapping label may be narrower than its size hint as long as it is tall enough for
            // the lines its width produces. A label on one line is judged by width alone.
            if (l->wordWrap()) {
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << page << l->text().toStdString();
            } else {
                EXPECT_GE(l->width(), l->sizeHint().width()) << page << l->text().toStdString();
            }
        }
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. The picture lists are built when a test runs, not at registration.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayoutTest,
    testing::Values(
        LayoutCase{"Rotate", [](platform::UserInterface& ui) { return std::make_unique<CCRotate>(ui); }},
        LayoutCase{"RemovePersonalData",
                   [](platform::UserInterface& ui) { return std::make_unique<CRemovePersonalData>(ui); }},
        LayoutCase{"Convert",
                   [](platform::UserInterface& ui) { return std::make_unique<CConvertFormat>(ui); }},
        LayoutCase{"Rename",
                   [](platform::UserInterface& ui) { return std::make_unique<CRename>(ui, manyPictures()); }},
        LayoutCase{
            "Caption",
            [](platform::UserInterface& ui) { return std::make_unique<CCaption>(ui, shotPictures()); }},
        LayoutCase{
            "Effects",
            [](platform::UserInterface& ui) { return std::make_unique<CEffects>(ui, shotPictures()); }},
        // The panels with two rows.
        LayoutCase{"EffectsInvert", [](platform::UserInterface& ui) { return effectsWith(ui, 2); }},
        LayoutCase{"EffectsSepia", [](platform::UserInterface& ui) { return effectsWith(ui, 4); }}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

} // namespace
