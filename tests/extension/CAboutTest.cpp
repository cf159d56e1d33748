/*
 * Drives the about dialog through its real child widgets and checks its captions, the links its
 * buttons build and the messages shown when nothing starts. The scripted user interface records
 * mail links and messages, while a lambda records homepage addresses and answers with a flag. A
 * test sets the flags first, clicks, then compares the recordings. The encoding helpers are also
 * called directly, without a click.
 */
#include "extension/CAbout.h"

#include "dialogs/OnScreen.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CAboutTest : public testing_support::SettingsFixture {
protected:
    platform::ScriptedUserInterface ui;
    std::vector<std::string> browsed;
    bool browserStarts = true;
    // The lambda reads browserStarts at each click, so a test can change it after the dialog
    // exists. Members are built in order, so what the dialog uses must stay declared above it.
    CAbout about{ui, [this](const std::string& a) {
                     browsed.push_back(a);
                     return browserStarts;
                 }};

    // The ampersand marking the shortcut key belongs to the text compared. Without a match the
    // result is null.
    QPushButton* button(const char* text) {
        for (QPushButton* b : about.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return nullptr;
    }
    QStringList labelTexts() const {
        QStringList texts;
        for (const QLabel* l : about.findChildren<QLabel*>())
            texts << l->text();
        return texts;
    }
};

TEST_F(CAboutTest, ShowsVersionSupportAndHomepageInTheirGroups) {
    EXPECT_EQ(about.windowTitle(), "About Lumetra Pro ");
    QStringList groups;
    for (const QGroupBox* g : about.findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_EQ(groups, (QStringList{"Program version", "Support info", "Program homepage"}));
    const QStringList labels = labelTexts();
    EXPECT_TRUE(labels.contains("Lumetra Pro Version 2.5 (080909)"));
    EXPECT_TRUE(labels.contains(QString::fromStdString("Norvane\n" LUMETRA_TEST_SUPPORT_MAIL)));
    EXPECT_TRUE(labels.contains(LUMETRA_TEST_HOMEPAGE));
    EXPECT_FALSE(about.windowIcon().isNull());

    about.adjustSize();
    about.grab().save("/tmp/lumetra-about.png");
}

TEST_F(CAboutTest, OpensOnScreen) {
    about.show();
    // Lets the pending show events run before the position is measured.
    QApplication::processEvents();
    testing_support::expectInsideScreen(about, "About");
}

TEST_F(CAboutTest, MailButtonOpensAMailLinkWithTheEncodedSubject) {
    QPushButton* mail = button("&Compose New Mail Message");
    ASSERT_TRUE(mail);
    mail->click();
    ASSERT_EQ(ui.openedLinks.size(), 1u);
    // Decoded, the subject is "Support request: Lumetra Pro 2.5 (080909)"; blanks become %20, the
    // colon %3A and the parentheses %28 and %29.
    EXPECT_EQ(ui.openedLinks[0], "mailto:" LUMETRA_TEST_SUPPORT_MAIL
                                 "?subject=Support%20request%3A%20Lumetra%20Pro%202.5%20%28080909%29");
    EXPECT_TRUE(browsed.empty());
}

TEST_F(CAboutTest, HomepageButtonOpensTheBrowserAndCloseEnds) {
    QPushButton* home = button("&Open in New Browser Window");
    ASSERT_TRUE(home);
    home->click();
    EXPECT_EQ(browsed, std::vector<std::string>{LUMETRA_TEST_HOMEPAGE});
    EXPECT_TRUE(ui.openedLinks.empty());

    QPushButton* close = button("C&lose");
    ASSERT_TRUE(close);
    about.show();
    close->click();
    // A dialog's result starts as Rejected, so Accepted proves the click was handled.
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(CAboutTest, ButtonsSaySoWhenNothingCanBeStarted) {
    browserStarts = false;
    ui.linksOpen = false;
    button("&Open in New Browser Window")->click();
    button("&Compose New Mail Message")->click();
    // Messages are compared in click order, browser first.
    EXPECT_EQ(ui.messageTexts(),
              (std::vector<std::string>{
                  "No web browser could be started to open\n" LUMETRA_TEST_HOMEPAGE,
                  "No mail program could be started. Please write to " LUMETRA_TEST_SUPPORT_MAIL "."}));
    EXPECT_EQ(ui.messages[0].caption, "About Lumetra Pro ");
}

TEST_F(CAboutTest, LanguagePackTextsAreEncodedToo) {
    // A replaced address cannot add fields to the mail link.
    writeFile(dir.str() + "/pack.txt", "3001=help@x.example?bcc=all@y.example\n");
    writeFile(dir.str() + "/config/lumetra-pro/HKEY_CURRENT_USER.reg",
              "Windows Registry Editor Version "
              "5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n\"lang\"=\"" +
                  dir.str() + "/pack.txt\"\n");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The "?" and "=" of the replaced address arrive encoded, leaving one real "?" before the
    // subject.
    EXPECT_EQ(CAbout::mailLink().rfind("mailto:help@x.example%3Fbcc%3Dall@y.example?subject=Support%20", 0),
              0u)
        << CAbout::mailLink();
}

TEST(CAboutEncodingTest, PercentEncodesAllButUnreservedCharacters) {
    // The last input needs its explicit length, because a plain literal would end at the zero
    // byte. The two UTF-8 bytes of "é" are encoded one by one.
    const std::pair<std::string, std::string> cases[] = {
        {"Az09-._~", "Az09-._~"},
        {"a b", "a%20b"},
        {"(x):&?=#%+/", "%28x%29%3A%26%3F%3D%23%25%2B%2F"},
        {"\xc3\xa9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CAbout::percentEncode(in), out);
    // The second argument names extra characters to leave as they are.
    EXPECT_EQ(CAbout::percentEncode("a@b c", "@"), "a@b%20c");
}

} // namespace
