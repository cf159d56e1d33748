#pragma once
// The options panel of the grayscale effect, which has none: it says so.

#include <QWidget>
#include <memory>

namespace Ui {
class CGrayScale;
}

class CGrayScale : public QWidget {
    Q_OBJECT
public:
    explicit CGrayScale(QWidget* parent = nullptr);
    ~CGrayScale() override;

private:
    std::unique_ptr<Ui::CGrayScale> form_;
};
