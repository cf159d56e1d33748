#pragma once
// Asks for the user's permission: "OK" opens the service's authorization
// page in the browser.

#include "uploader/dialogs/UploaderDialog.h"

#include <functional>
#include <memory>

namespace Ui {
class CAuthDlg;
}
namespace platform {
class UserInterface;
}

class CAuthDlg : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// "OK" runs `onOk` with message boxes over this dialog: true closes
    /// with OK, false with Cancel.
    explicit CAuthDlg(std::function<bool(platform::UserInterface&)> onOk, QWidget* parent = nullptr);
    ~CAuthDlg() override;

protected:
    /// Enter does nothing here: the page opens only on a deliberate "OK".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pressOk();

    std::unique_ptr<Ui::CAuthDlg> form_;
    std::function<bool(platform::UserInterface&)> onOk_;
};
