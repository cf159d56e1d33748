#pragma once
// The options panel of the invert effect: which channels are inverted. It
// starts from the stored channel mask (all three when none is stored).

#include <QWidget>
#include <memory>

namespace Ui {
class CInvert;
}

class CInvert : public QWidget {
    Q_OBJECT
public:
    explicit CInvert(QWidget* parent = nullptr);
    ~CInvert() override;

    /// Bit 0 red, bit 1 green, bit 2 blue.
    int mask() const { return mask_; }

signals:
    void maskChanged(int mask);

private:
    void toggle(int bit, bool on);

    std::unique_ptr<Ui::CInvert> form_;
    int mask_ = 0;
};
