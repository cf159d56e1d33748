#pragma once
// The options panel of the sepia effect: the main colour of the duotone,
// shown as a swatch, chosen with ">>" or reset with "Default". It starts
// from the stored colour (the default when none is stored).

#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform {
class UserInterface;
}
namespace Ui {
class CSepia;
}

class CSepia : public QWidget {
    Q_OBJECT
public:
    /// `ui` shows the colour chooser; it must outlive the panel.
    explicit CSepia(platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CSepia() override;

    /// 0x00BBGGRR.
    std::uint32_t colour() const { return colour_; }

    /// ">>": the colour chooser, starting from black; a chosen colour
    /// becomes the main colour.
    void pressChoose();
    /// "Default": the default main colour.
    void pressDefault();

signals:
    void colourChanged(std::uint32_t colour);

private:
    void setColour(std::uint32_t colour);

    std::unique_ptr<Ui::CSepia> form_;
    platform::UserInterface& ui_;
    std::uint32_t colour_ = 0;
};
