/*
 * Keeps one radio per group in the Tab chain by rewriting the focus policies of the whole group. A
 * watcher object, owned by the root widget, recomputes a group when one of its radios is toggled,
 * enabled, disabled, shown or hidden. The group is looked up anew each time, so no list of members
 * can go stale.
 */
#include "dialogs/widgets/RadioTabStops.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QWidget>

namespace dialogs {

namespace {

// Tests isHidden, not isVisible: before the dialog is shown none of its children is visible, yet
// install must already find a stop.
bool canTakeFocus(const QAbstractButton& b) {
    return b.isEnabled() && !b.isHidden();
}

} // namespace

RadioTabStops::RadioTabStops(QWidget& root) : QObject(&root) {}

void RadioTabStops::install(QWidget& root) {
    auto* watcher = new RadioTabStops(root);
    for (QRadioButton* radio : root.findChildren<QRadioButton*>()) {
        radio->installEventFilter(watcher);
        connect(radio, &QAbstractButton::toggled, watcher,
                [watcher, radio] { watcher->updateGroupOf(*radio); });
        update(groupOf(*radio));
    }
}

RadioTabStops::Group RadioTabStops::groupOf(const QAbstractButton& radio) {
    // The buttons that exclude each other: those of its button group, else
    // the auto-exclusive radios beside it, in their focus order.
    Group group;
    if (const QButtonGroup* buttons = radio.group()) {
        for (QAbstractButton* b : buttons->buttons())
            group.emplace_back(b);
    } else if (radio.autoExclusive() && radio.parentWidget()) {
        for (QRadioButton* b : radio.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group())
                group.emplace_back(b);
    } else {
        group.emplace_back(const_cast<QAbstractButton*>(&radio));
    }
    return group;
}

// The checked radio wins only if it can take the focus. With A checked but disabled and B and C
// enabled, the stop is B.
QAbstractButton* RadioTabStops::tabStopOf(const QAbstractButton& radio) {
    QAbstractButton* first = nullptr;
    for (const auto& b : groupOf(radio)) {
        if (!b || !canTakeFocus(*b))
            continue;
        if (b->isChecked())
            return b;
        if (!first)
            first = b;
    }
    return first;
}

void RadioTabStops::update(const Group& group) {
    if (group.empty() || !group.front())
        return;
    const QAbstractButton* stop = tabStopOf(*group.front());
    // ClickFocus takes the other radios out of the Tab chain but still lets a click focus them.
    // When no radio can take the focus, stop is null and all get ClickFocus.
    for (const auto& b : group)
        if (b)
            b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioTabStops::updateGroupOf(QAbstractButton& radio) {
    update(groupOf(radio));
}

bool RadioTabStops::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The ToParent events report a radio's own show or hide even while its parent is hidden,
    // matching the isHidden test.
    if (type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent)
        if (auto* radio = qobject_cast<QAbstractButton*>(watched))
            updateGroupOf(*radio);
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs
