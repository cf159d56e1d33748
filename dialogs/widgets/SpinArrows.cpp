/*
 * Turns two tool buttons into one control that reports each click as a direction. The constructor
 * and setOrientation() both end in arrange(), which derives layout, arrow shapes, accessible names
 * and size policies from orientation_.
 */
#include "dialogs/widgets/SpinArrows.h"

#include "settings/LoadLocalizedString.h"

#include <QBoxLayout>
#include <QToolButton>

namespace dialogs {

namespace {

QString text(settings::strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

QToolButton* arrowButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRepeat(true);
    // Clicks and Tab leave the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(8, 8));
    return b;
}

} // namespace

SpinArrows::SpinArrows(QWidget* parent)
    : QWidget(parent), first_(arrowButton(this)), second_(arrowButton(this)) {
    // Reads orientation_ at click time, so one connection serves both orientations: first_ sends
    // Up while vertical, Left after a switch to horizontal.
    connect(first_, &QToolButton::clicked, this,
            [this] { emit arrowClicked(orientation_ == Qt::Vertical ? SpinArrow::Up : SpinArrow::Left); });
    connect(second_, &QToolButton::clicked, this,
            [this] { emit arrowClicked(orientation_ == Qt::Vertical ? SpinArrow::Down : SpinArrow::Right); });
    arrange();
}

void SpinArrows::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    arrange();
}

void SpinArrows::arrange() {
    // QWidget refuses a second layout while it has one. Deleting the old one keeps the buttons,
    // and on the first call layout() is null, which delete accepts.
    delete layout();
    const bool vertical = orientation_ == Qt::Vertical;
    auto* box = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(first_);
    box->addWidget(second_);
    first_->setArrowType(vertical ? Qt::UpArrow : Qt::LeftArrow);
    second_->setArrowType(vertical ? Qt::DownArrow : Qt::RightArrow);
    namespace strings = settings::strings;
    first_->setAccessibleName(text(vertical ? strings::kArrowUpName : strings::kArrowLeftName));
    second_->setAccessibleName(text(vertical ? strings::kArrowDownName : strings::kArrowRightName));
    // Stacked arrows share the height of the box beside them; side by side
    // each keeps its own width.
    for (QToolButton* b : {first_, second_})
        b->setSizePolicy(QSizePolicy::Fixed, vertical ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    // Only a vertical pair may change height; otherwise the size hint rules both ways.
    setSizePolicy(QSizePolicy::Fixed, vertical ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

} // namespace dialogs
