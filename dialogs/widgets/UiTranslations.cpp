#include "dialogs/widgets/UiTranslations.h"

#include "settings/LoadLocalizedString.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <charconv>
#include <cstring>

namespace dialogs {

namespace {

// A form's text whose disambiguation is its string number: the table's (or
// the language pack's) text with that number. Every other text is left to
// the translators below it, Qt's own among them.
class NumberedTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* /*context*/, const char* /*sourceText*/, const char* disambiguation,
                      int /*n*/) const override {
        if (!disambiguation || !*disambiguation)
            return {};
        int id = 0;
        const char* end = disambiguation + std::strlen(disambiguation);
        const auto [last, error] = std::from_chars(disambiguation, end, id);
        if (error != std::errc() || last != end)
            return {};
        const std::string text = settings::LoadLocalizedString(id);
        return text.empty() ? QString() : QString::fromStdString(text);
    }
    bool isEmpty() const override { return false; }
};

struct Installed {
    QPointer<QTranslator> numbered;
    QPointer<QTranslator> qt;
};

Installed& installed() {
    static Installed i;
    return i;
}

void installQt(const QLocale& locale) {
    auto* app = QCoreApplication::instance();
    Installed& i = installed();
    if (i.qt) {
        QCoreApplication::removeTranslator(i.qt);
        delete i.qt;
    }
    auto* qt = new QTranslator(app);
    // "qtbase" covers the widgets and the standard dialogs; without a file
    // for the locale Qt's English texts stay.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        i.qt = qt;
    } else {
        delete qt;
    }
    // The numbered texts are asked first: the last translator installed is.
    if (i.numbered) {
        QCoreApplication::removeTranslator(i.numbered);
        QCoreApplication::installTranslator(i.numbered);
    }
}

void installOnStart() {
    UiTranslations::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

void UiTranslations::install() {
    auto* app = QCoreApplication::instance();
    if (!app || installed().numbered)
        return;
    installQt(QLocale());
    auto* numbered = new NumberedTexts(app);
    QCoreApplication::installTranslator(numbered);
    installed().numbered = numbered;
}

void UiTranslations::useQtLocale(const QLocale& locale) {
    if (!QCoreApplication::instance())
        return;
    install();
    installQt(locale);
}

} // namespace dialogs
