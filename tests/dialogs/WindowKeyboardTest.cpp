// Every window can be worked from the keyboard and read by a screen reader:
// each button, group and field label has its access key (the letter after
// "&" in its text), no two controls shown together share one, each control
// has a name, and Tab stops at the chosen radio of each group.

#include "EveryWindow.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/widgets/RadioTabStops.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <set>

using testing_support::WindowContext;
using testing_support::WindowMaker;

namespace {

/// The access key of a text: the character after a single "&", or none.
std::optional<QChar> accessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i; // "&&" shows one ampersand
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

bool hasLetterOrDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool isStandardButton(const QAbstractButton* b) {
    const auto* box = qobject_cast<const QDialogButtonBox*>(b->parentWidget());
    return box && box->standardButton(const_cast<QAbstractButton*>(b)) != QDialogButtonBox::NoButton;
}

QString describe(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
}

/// The label whose buddy `w` is, if any.
const QLabel* buddyLabelOf(const QWidget* w) {
    for (const QLabel* l : w->window()->findChildren<QLabel*>())
        if (l->buddy() == w)
            return l;
    return nullptr;
}

/// True when Alt and a key of its own reach `w`: its text's, or its label's.
bool ownAccessKey(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && accessKey(b->text()))
        return true;
    const QLabel* label = buddyLabelOf(w);
    return label && accessKey(label->text());
}

/// The first control of `group` that Tab stops at.
QWidget* firstTabStopIn(QGroupBox* group) {
    QWidget* w = group;
    for (int guard = 0; guard < 500; ++guard) {
        w = w->nextInFocusChain();
        if (w == group)
            return nullptr;
        if (group->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

class WindowKeyboardTest : public testing_support::EveryWindowTest {
protected:
    /// Calls `check` once for every set of controls shown together: each
    /// page of a window with pages, else the whole window.
    static void forEachPage(QWidget& window, const std::function<void(const std::string&)>& check) {
        const auto tabs = window.findChildren<QTabWidget*>();
        if (tabs.isEmpty()) {
            check("");
            return;
        }
        for (QTabWidget* t : tabs)
            for (int i = 0; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                QApplication::processEvents();
                check(t->tabText(i).toStdString() + ": ");
            }
    }
};

TEST_P(WindowKeyboardTest, EveryButtonGroupAndLabelHasItsOwnAccessKey) {
    std::unique_ptr<QWidget> window = open();
    forEachPage(*window, [&](const std::string& page) {
        std::map<QChar, QStringList> keys;
        const auto note = [&](const QWidget* w, const QString& text) {
            if (const auto key = accessKey(text))
                keys[*key].push_back(describe(w));
            else
                ADD_FAILURE() << page << describe(w).toStdString() << " has no access key in \""
                              << text.toStdString() << "\"";
        };
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // Standard buttons speak Qt's texts (Escape is Cancel); a button
            // showing only arrows is reached through its label.
            if (!b->isVisible() || isStandardButton(b) || !hasLetterOrDigit(b->text()))
                continue;
            note(b, b->text());
        }
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->isVisible())
                continue;
            if (hasLetterOrDigit(l->text()) && l->text().trimmed().endsWith(u':')) {
                EXPECT_TRUE(l->buddy()) << page << describe(l).toStdString() << " names no control";
            }
            if (l->buddy())
                note(l, l->text());
        }
        for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
            if (!g->isVisible() || g->title().isEmpty())
                continue;
            // A group is the label of its first control when that has none.
            QWidget* first = firstTabStopIn(g);
            if (accessKey(g->title()))
                note(g, g->title());
            else if (first && !ownAccessKey(first))
                note(g, g->title());
        }
        for (const auto& [key, owners] : keys)
            EXPECT_EQ(owners.size(), 1u) << page << "Alt+" << QString(key).toStdString() << " is taken by "
                                         << owners.join(u", ").toStdString();
    });
}

TEST_P(WindowKeyboardTest, EveryControlHasANameForScreenReaders) {
    std::unique_ptr<QWidget> window = open();
    forEachPage(*window, [&](const std::string& page) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || qobject_cast<QTabBar*>(w))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_TRUE(a) << describe(w).toStdString();
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << page << describe(w).toStdString();
        }
        for (QTabWidget* t : window->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                EXPECT_FALSE(t->tabText(i).isEmpty());
    });
}

TEST_P(WindowKeyboardTest, TabStopsAtTheChosenRadioOfEachGroup) {
    std::unique_ptr<QWidget> window = open();
    forEachPage(*window, [&](const std::string& page) {
        // Tab round the window once, noting every control it stops at.
        QWidget* start = QApplication::focusWidget();
        ASSERT_TRUE(start) << page << "nothing has the focus";
        std::set<QWidget*> stops;
        QWidget* at = start;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (!at || !stops.insert(at).second)
                break;
        }
        for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
            if (!radio->isVisible() || !radio->isEnabled())
                continue;
            const bool isStop = radio == dialogs::RadioTabStops::tabStopOf(*radio);
            EXPECT_EQ(stops.count(radio) == 1, isStop) << page << describe(radio).toStdString();
            if (radio->isChecked()) {
                EXPECT_TRUE(isStop) << page << describe(radio).toStdString() << " is chosen";
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowKeyboardTest, testing::ValuesIn(testing_support::everyWindow()),
                         testing_support::windowName);

// What the keys do, on one dialog: Alt and a group's key go to the group's
// choice, Alt and a label's key to its field, the arrows move the choice
// within a group, and Tab leaves it.
TEST(WindowKeyboard, AccessKeysAndArrowsReachAndMoveTheChoice) {
    testing_support::TempDir home;
    testing_support::ScopedEnv h("HOME", home.str());
    testing_support::ScopedEnv cfg("LUMETRA_PRO_CONFIG_DIR", home.str() + "/cfg");
    platform::ScriptedUserInterface ui;
    CCRotate dlg(ui);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto* angle = dlg.findChild<QRadioButton*>("angleExif");
    auto* clockwise = dlg.findChild<QRadioButton*>("angleClockwise");
    auto* customFolder = dlg.findChild<QRadioButton*>("customFolder");
    auto* lossless = dlg.findChild<QAbstractButton*>("lossless");
    ASSERT_TRUE(angle && clockwise && customFolder && lossless);
    ASSERT_TRUE(customFolder->isChecked()) << "first run";

    QTest::keyClick(&dlg, Qt::Key_D, Qt::AltModifier); // "&Destination folder:"
    EXPECT_EQ(QApplication::focusWidget(), customFolder) << "the group's key goes to its choice";
    QTest::keyClick(&dlg, Qt::Key_R, Qt::AltModifier); // "&Rotate picture(s):"
    EXPECT_EQ(QApplication::focusWidget(), angle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(clockwise->isChecked()) << "the arrow moves the choice";
    EXPECT_EQ(dialogs::RadioTabStops::tabStopOf(*angle), clockwise);
    EXPECT_EQ(angle->focusPolicy() & Qt::TabFocus, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); // "Lossless rot&ation"
    EXPECT_TRUE(QTest::qWaitFor([&] { return lossless->isChecked(); }, 1000)) << "a check box's key ticks it";
    EXPECT_FALSE(dlg.findChild<QRadioButton*>("qualityHigh")->isEnabled());
}

} // namespace
