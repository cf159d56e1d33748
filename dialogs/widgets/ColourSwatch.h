#pragma once
// A button that shows a colour as a filled square; the dialogs put a ">>"
// button beside it that opens the colour chooser.

#include <QToolButton>
#include <cstdint>

namespace dialogs {

class ColourSwatch : public QToolButton {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    /// The colour shown, 0x00BBGGRR.
    std::uint32_t colour() const { return colour_; }
    void setColour(std::uint32_t colour);

    /// A QColor of a 0x00BBGGRR colour.
    static QColor toQColor(std::uint32_t colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    void repaintSwatch();

    std::uint32_t colour_ = 0;
};

} // namespace dialogs
