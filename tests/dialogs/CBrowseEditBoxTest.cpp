/*
 * Sends simulated keys to the folder box to show that typing, deleting, pasting and cutting leave
 * its text alone, while selecting and copying still work.
 */
#include "dialogs/widgets/CBrowseEditBox.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

TEST(CBrowseEditBox, KeyboardCannotChangeTheFolder) {
    CBrowseEditBox box;
    box.setText("/srv/out");
    box.setFocus();
    // The clipboard text differs from the box, so a paste that got through would show in the final
    // comparison.
    QApplication::clipboard()->setText("/elsewhere");
    QTest::keyClicks(&box, "abc");
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "/srv/out");
    EXPECT_FALSE(box.acceptDrops());
}

TEST(CBrowseEditBox, SelectingAndCopyingStillWork) {
    CBrowseEditBox box;
    box.setText("/srv/out");
    box.setFocus();
    // Ctrl+C copies the selection, so everything has to be selected first.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.selectedText(), "/srv/out");
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "/srv/out");
    EXPECT_EQ(box.toolTip(), "/srv/out") << "a path too long for the box can still be read";
    EXPECT_EQ(box.contextMenuPolicy(), Qt::DefaultContextMenu);
}
