#pragma once
// Shows who is signed in; the user starts the upload, cancels, or asks to
// change user.

#include "uploader/FlowUi.h"
#include "uploader/dialogs/UploaderDialog.h"

#include <memory>
#include <string>

namespace Ui {
class CLoginDlg;
}

class CLoginDlg : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    explicit CLoginDlg(const std::string& userName, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    /// How the dialog was closed; Cancel until it is.
    tessaport::LoginChoice Choice() const;

private:
    std::unique_ptr<Ui::CLoginDlg> form_;
    bool changeUser_ = false;
};
