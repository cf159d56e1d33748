#pragma once
// Finding and reading the controls of an options dialog by their object
// names, over a throwaway user's settings root.

#include "OptionsFixture.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

class DialogFixture : public OptionsFixture {
protected:
    platform::ScriptedUserInterface ui;

    template <class W> static W* child(const QWidget& dlg, const char* name) {
        W* w = dlg.findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QRadioButton* radio(const QWidget& dlg, const char* name) {
        return child<QRadioButton>(dlg, name);
    }
    static QCheckBox* check(const QWidget& dlg, const char* name) { return child<QCheckBox>(dlg, name); }
    static QLineEdit* box(const QWidget& dlg, const char* name) { return child<QLineEdit>(dlg, name); }
    static QAbstractButton* button(const QWidget& dlg, const char* name) {
        return child<QAbstractButton>(dlg, name);
    }

    /// Names of the checked radios among `names`.
    static std::vector<std::string> checked(const QWidget& dlg, std::initializer_list<const char*> names) {
        std::vector<std::string> on;
        for (const char* n : names)
            if (radio(dlg, n)->isChecked())
                on.emplace_back(n);
        return on;
    }
    /// True when every control among `names` is enabled as `expected` says.
    static bool allEnabled(const QWidget& dlg, std::initializer_list<const char*> names, bool expected) {
        for (const char* n : names)
            if (child<QWidget>(dlg, n)->isEnabled() != expected)
                return false;
        return true;
    }
    /// The push button showing `text`, or null.
    static QPushButton* buttonWithText(const QWidget& dlg, const QString& text) {
        for (auto* b : dlg.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

inline constexpr std::initializer_list<const char*> kQualityRadios = {"qualityLow", "qualityMedium",
                                                                      "qualityHigh", "qualityBest"};

} // namespace testing_support
