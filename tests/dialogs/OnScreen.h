#pragma once
// Checks that a shown window lies inside the usable area of its screen, its
// buttons included; with LUMETRA_GRAB_DIR set it also saves the window as a
// PNG there (name and scale in the file name), for looking at it.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

inline void expectInsideScreen(QWidget& window, const std::string& name) {
    ASSERT_TRUE(window.isVisible()) << name;
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << name << ": frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " outside " << available.width() << "x" << available.height();
    // Buttons of a button box are never scrolled away: they must be on
    // screen and inside the window.
    for (const QDialogButtonBox* box : window.findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* button : box->buttons()) {
            if (!button->isVisible())
                continue;
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(available.contains(global)) << name << ": " << button->text().toStdString();
            EXPECT_TRUE(window.geometry().contains(global)) << name << ": " << button->text().toStdString();
        }
    }
    EXPECT_FALSE(window.windowIcon().isNull()) << name << " has no icon";
    if (const char* folder = std::getenv("LUMETRA_GRAB_DIR")) {
        const QString file = QStringLiteral("%1/%2-x%3.png")
                                 .arg(QString::fromLocal8Bit(folder), QString::fromStdString(name))
                                 .arg(window.devicePixelRatioF());
        window.grab().save(file);
    }
}

} // namespace testing_support
