#pragma once
// A spin bar without a box of its own: two small arrow buttons, up and
// down or left and right, that repeat while held. The dialog decides what
// an arrow does to the number box beside it.

#include "dialogs/models/SpinArrow.h"

#include <QWidget>

class QToolButton;

namespace dialogs {

class SpinArrows : public QWidget {
    Q_OBJECT
public:
    explicit SpinArrows(QWidget* parent = nullptr);

    /// Vertical (up and down, the default) or horizontal (left and right).
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return orientation_; }

    /// The arrow buttons: up or left first.
    QToolButton* firstArrow() const { return first_; }
    QToolButton* secondArrow() const { return second_; }

signals:
    void arrowClicked(dialogs::SpinArrow arrow);

private:
    void arrange();

    Qt::Orientation orientation_ = Qt::Vertical;
    QToolButton* first_;
    QToolButton* second_;
};

} // namespace dialogs
