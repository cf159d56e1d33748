#pragma once
// The options panel of the flip effect: "Flip horizontal" (option 1, the
// rows change order) or "Flip vertical" (option 2, each row is reversed).
// It starts from the stored option ("Flip vertical" when none is stored).

#include <QWidget>
#include <memory>

namespace Ui {
class CFlip;
}

class CFlip : public QWidget {
    Q_OBJECT
public:
    explicit CFlip(QWidget* parent = nullptr);
    ~CFlip() override;

    int option() const { return option_; }

signals:
    void optionChanged(int option);

private:
    std::unique_ptr<Ui::CFlip> form_;
    int option_ = 0;
};
