#pragma once
// The summary's details: each picture a batch did not process, named as the
// user selected it, with the reason (the writer's own error text for a
// failed write, the rule that left a picture as it was, a cancelled run).

#include "engine/BatchRunner.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class SkipDetailsDlg;
}

namespace dialogs {

class SkipDetailsDlg : public QDialog {
    Q_OBJECT
public:
    explicit SkipDetailsDlg(const std::vector<engine::SkipDetail>& details, QWidget* parent = nullptr);
    ~SkipDetailsDlg() override;

    /// The list as shown: per picture its path, then its reason indented.
    static QString listText(const std::vector<engine::SkipDetail>& details);

private:
    std::unique_ptr<Ui::SkipDetailsDlg> form_;
};

} // namespace dialogs
