#pragma once
// One Tab stop per group of radio buttons, on the checked one (or, with
// none checked, the first that can take the focus), as desktop dialogs
// have it: Tab enters a group at its choice and the arrow keys move within.
// The stop follows the choice and the buttons being enabled or disabled.

#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractButton;
class QWidget;

namespace dialogs {

class RadioTabStops final : public QObject {
    Q_OBJECT
public:
    /// Watches every radio button below `root` now (a panel made later
    /// calls this for itself). The watcher is a child of `root`.
    static void install(QWidget& root);
    /// The radio of `radio`'s group that Tab stops at.
    static QAbstractButton* tabStopOf(const QAbstractButton& radio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Group = std::vector<QPointer<QAbstractButton>>;

    explicit RadioTabStops(QWidget& root);
    static Group groupOf(const QAbstractButton& radio);
    static void update(const Group& group);
    void updateGroupOf(QAbstractButton& radio);
};

} // namespace dialogs
