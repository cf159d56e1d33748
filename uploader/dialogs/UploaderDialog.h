#pragma once
// What every window of tessaport does when it opens: the program's icon and
// caption, its header text in bold, and it comes to the front (restored
// when minimised) and takes the keyboard.

#include <QDialog>
#include <string>

class QLabel;

namespace tessaport {

class UploaderDialog : public QDialog {
    Q_OBJECT
public:
    explicit UploaderDialog(QWidget* parent = nullptr);

protected:
    /// Sets the caption and makes `header` (may be null) bold; call after
    /// the form is set up.
    void ApplyConventions(const char* caption, QLabel* header);
    /// Gives every text label of the window `color` (the red dialogs).
    void ColourTexts(const QColor& color);
    /// Shows the program's picture in `label`.
    void SetPicture(QLabel* label);
    /// Shows one of the program's texts (CR LF line ends) in `label`.
    static void SetText(QLabel* label, const std::string& text);

    void showEvent(QShowEvent* event) override;
};

} // namespace tessaport
