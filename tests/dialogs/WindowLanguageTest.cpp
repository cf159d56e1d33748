// Every window in the user's language: with a language pack that replaces
// every numbered text by its number, no window shows a text of its own in
// English, and Qt's standard texts (the Cancel buttons, the colour and file
// choosers) follow the user's locale.

#include "EveryWindow.h"
#include "dialogs/widgets/UiTranslations.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/SettingsFixture.h"
#include "settings/StringTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>

using testing_support::WindowContext;
using testing_support::WindowMaker;

namespace {

// Qt's own English texts of the standard buttons.
const QStringList kQtEnglish = {"OK", "&OK", "Cancel", "&Cancel", "Close", "&Close"};

// Fixture that puts the numbered pack and a German Qt locale in place before a test opens its
// window. A text then passes if nothing with a Latin letter is left once numbers and known data
// are removed.
class WindowLanguageTest : public testing_support::EveryWindowTest {
protected:
    // The two halves cover different texts: the pack replaces the program's own, the locale those
    // that Qt supplies. German makes an untranslated "Cancel" stand out.
    void SetUp() override {
        testing_support::useNumberedPack(dir.file("numbers.lang"), dir.str() + "/config/lumetra-pro");
        dialogs::UiTranslations::useQtLocale(QLocale(QLocale::German, QLocale::Germany));
    }
    // The locale is set through a static call and does not end with the fixture, so it is put back
    // to English here.
    void TearDown() override { dialogs::UiTranslations::useQtLocale(QLocale(QLocale::English)); }

    /// What is left of `text` once the numbered texts and the data the
    /// window was given (paths, names, numbers) are taken out.
    QString english(QString text) const {
        // Each step deletes one kind of permitted text, so "#31: 5" becomes ": 5", which has no
        // letter and passes as an empty string. "#31 Files" leaves " Files", which is returned and
        // fails the check.
        text.remove(QRegularExpression(QStringLiteral("#\\d+")));
        for (const std::string& p : pictures)
            text.remove(QString::fromStdString(std::filesystem::path(p).filename().string()));
        text.remove(QString::fromStdString(settings::GetFolderDisplayName()));
        // Takes the whole run of non-blank characters around a slash. A picture's path that has
        // already lost its file name still ends in a slash, so its folders go here.
        text.remove(QRegularExpression(QStringLiteral("\\S*/\\S*"))); // paths
        text.remove(QRegularExpression(QStringLiteral("IMG_\\d+\\.JPG")));
        text.remove(QRegularExpression(QStringLiteral("\\[[A-Z]+\\]"))); // rename tokens
        return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) ? text : QString();
    }
    // Comparing with an empty string, rather than testing a flag, makes a failure print the
    // leftover words beside the full text.
    void expectNumbered(const QString& text, const QString& where) const {
        EXPECT_EQ(english(text), QString()) << where.toStdString() << ": \"" << text.toStdString() << "\"";
    }
};

TEST_P(WindowLanguageTest, ShowsNoEnglishTextWithALanguagePack) {
    std::unique_ptr<QWidget> window = open();
    const auto where = [](const QWidget* w) {
        return QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    };

    expectNumbered(window->windowTitle(), QStringLiteral("title"));
    // findChildren also returns hidden widgets, so pages and controls not on show are checked
    // without switching to them.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (qobject_cast<QTabBar*>(w->parentWidget()))
            continue; // Qt's own scroll buttons, in Qt's translation
        if (!w->accessibleName().isEmpty())
            expectNumbered(w->accessibleName(), where(w) + " name");
        if (!w->toolTip().isEmpty())
            expectNumbered(w->toolTip(), where(w) + " tip");
    }
    // Radio buttons and check boxes come through here too. A standard button has Qt's text and no
    // number, so it only has to differ from the English list; a custom button in the same box
    // reports NoButton and must be numbered.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const auto* box = qobject_cast<QDialogButtonBox*>(b->parentWidget());
        if (box && box->standardButton(b) != QDialogButtonBox::NoButton)
            EXPECT_FALSE(kQtEnglish.contains(b->text())) << "Qt's " << b->text().toStdString();
        else
            expectNumbered(b->text(), where(b));
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        expectNumbered(l->text(), where(l));
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        expectNumbered(g->title(), where(g));
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            expectNumbered(t->tabText(i), where(t) + " tab");
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (c->objectName() == QLatin1String("fontList"))
            continue; // the installed fonts' own names
        for (int i = 0; i < c->count(); ++i)
            expectNumbered(c->itemText(i), where(c));
    }
    // Only the column headings are checked, not the rows.
    for (QTreeWidget* t : window->findChildren<QTreeWidget*>())
        for (int i = 0; i < t->columnCount(); ++i)
            expectNumbered(t->headerItem()->text(i), where(t) + " column");
    for (QProgressBar* p : window->findChildren<QProgressBar*>())
        expectNumbered(p->text(), where(p));
    // Fields may hold paths or rename tokens such as [C], which english() removes before it looks
    // for letters.
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        expectNumbered(e->text(), where(e));
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLanguageTest, testing::ValuesIn(testing_support::everyWindow()),
                         testing_support::windowName);

// Builds Qt's own choosers directly, so it runs once rather than for each window.
TEST_F(WindowLanguageTest, QtsChoosersFollowTheLocale) {
    QColorDialog colours;
    EXPECT_NE(colours.windowTitle(), "Select Color");
    QFileDialog files;
    // Makes Qt build the chooser from its own widgets. A native dialog could leave no buttons to
    // find, and the check on an empty list would pass without testing anything.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QAbstractButton* b : files.findChildren<QAbstractButton*>())
        texts << b->text();
    EXPECT_FALSE(texts.contains("&Open") || texts.contains("Cancel")) << texts.join(", ").toStdString();
}

} // namespace
