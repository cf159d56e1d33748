#include "uploader/dialogs/UploaderDialog.h"

#include "platform/ui/TitleBar.h"
#include "uploader/UploaderTexts.h"
#include "uploader/dialogs/AppIcon.h"

#include <QLabel>
#include <QShowEvent>

namespace tessaport {

UploaderDialog::UploaderDialog(QWidget* parent) : QDialog(parent) {
    // A caption with its close box and nothing else: no "?", and no
    // minimise or maximise for these fixed-size windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void UploaderDialog::ApplyConventions(const char* caption, QLabel* header) {
    setWindowIcon(AppIcon::Icon());
    setWindowTitle(QString::fromUtf8(caption));
    if (header) {
        QFont bold = font();
        bold.setBold(true);
        header->setFont(bold);
    }
    // Where Qt would draw the title bar itself, it would ignore the flags.
    platform::TitleBar::installIfNeeded(*this);
}

void UploaderDialog::ColourTexts(const QColor& color) {
    // The search is recursive, so labels nested in other widgets are coloured too; labels added
    // later are not.
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

void UploaderDialog::SetPicture(QLabel* label) {
    const int size = 48;
    label->setPixmap(AppIcon::Icon().pixmap(size, size));
    // Only the width is fixed; the height is left to the layout.
    label->setFixedWidth(size);
}

void UploaderDialog::SetText(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(texts::ForDisplay(text)));
}

void UploaderDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the user restores the
    // window; only a show by the program itself should raise the window and take the keyboard.
    if (event->spontaneous())
        return;
    // Started from a file manager, the window must not open behind it.
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

} // namespace tessaport
