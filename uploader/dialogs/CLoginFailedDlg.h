#pragma once
// Tells the user that the photo service could not be reached, with tips.

#include "uploader/dialogs/UploaderDialog.h"

#include <memory>

namespace Ui {
class CLoginFailedDlg;
}

class CLoginFailedDlg : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    explicit CLoginFailedDlg(QWidget* parent = nullptr);
    ~CLoginFailedDlg() override;

private:
    std::unique_ptr<Ui::CLoginFailedDlg> form_;
};
