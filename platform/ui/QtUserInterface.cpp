/*
 * Turns each request into a modal Qt dialog over parent_ and translates what comes back into the
 * interface's own types. The two toQt overloads map the message box's buttons and icon on the way
 * in, and fromQt maps the pressed button on the way out. The pickers report a cancelled dialog as
 * nullopt. Folders and links bypass Qt and go through launcher_.
 */
#include "platform/ui/QtUserInterface.h"

#include "platform/ui/TitleBar.h"

#include "platform/ui/ConsoleUserInterface.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {

// The return after the switch covers a value outside the enumerators; such a box still gets an Ok
// button.
QMessageBox::StandardButtons toQt(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A pressed Cancel button also ends in the default branch. A YesNo box offers no Cancel, so its
// callers get No there and need not handle an answer they never asked for.
Answer fromQt(int button, MessageButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        // Closed with the window's close button or Escape.
        return buttons == MessageButtons::YesNo ? Answer::No : Answer::Cancel;
    }
}

} // namespace

Answer QtUserInterface::showMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                                    MessageIcon icon) {
    QMessageBox box(toQt(icon), QString::fromStdString(caption), QString::fromStdString(text), toQt(buttons),
                    parent_);
    // This has to come before exec() shows the box, because installing the bar changes the window
    // flags and the layout margins.
    TitleBar::installIfNeeded(box);
    box.raise();
    box.activateWindow();
    return fromQt(box.exec(), buttons);
}

std::optional<std::string> QtUserInterface::pickFolder(const std::string& title, const std::string& startFolder) {
    const QString dir = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                          QString::fromStdString(startFolder),
                                                          QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the dialog is cancelled.
    if (dir.isEmpty())
        return std::nullopt;
    return dir.toStdString();
}

std::optional<std::string> QtUserInterface::pickFile(const std::string& title, const std::string& startFolder,
                                                     const std::string& filter) {
    const QString file = QFileDialog::getOpenFileName(parent_, QString::fromStdString(title),
                                                      QString::fromStdString(startFolder),
                                                      QString::fromStdString(filter));
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

// For example, 0x000080FF starts the chooser at red 255, green 128, blue 0. The top byte of the
// input is ignored and is zero in the result.
std::optional<std::uint32_t> QtUserInterface::pickColour(std::uint32_t initial) {
    // Stored colours are 0x00BBGGRR, red in the low byte.
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, parent_);
    // Cancelling gives an invalid colour, which keeps it apart from black, a valid choice stored
    // as 0.
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

void QtUserInterface::beep() { QApplication::beep(); }

// The helper is the one declared beside the console interface; it takes folders and links alike as
// a plain target string.
bool QtUserInterface::openFolder(const std::string& folder) { return openWithDesktop(launcher_, folder); }

bool QtUserInterface::openLink(const std::string& url) { return openWithDesktop(launcher_, url); }

} // namespace platform
