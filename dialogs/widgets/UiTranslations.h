#pragma once
// The texts of the windows in the user's language. Texts of the forms (.ui
// files) carry their string number as Qt's disambiguation, so Qt's own
// translation call hands them to LoadLocalizedString and a language pack
// replaces them like every other numbered text; Qt's standard texts (the
// OK and Cancel buttons, the colour and file choosers) come from Qt's own
// translations for the user's locale.
//
// Installed when the application object is made; install() may be called
// again at any time and does nothing more.

class QLocale;

namespace dialogs {

class UiTranslations {
public:
    /// Installs the numbered texts and Qt's translations for the default
    /// locale once; later calls do nothing.
    static void install();
    /// Qt's translations for `locale` instead of the default one.
    static void useQtLocale(const QLocale& locale);
};

} // namespace dialogs
