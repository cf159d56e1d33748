#pragma once
// Asks the user to confirm that access was granted on the web site; "OK"
// exchanges the frob for a token.

#include "uploader/dialogs/UploaderDialog.h"

#include <functional>
#include <memory>

namespace Ui {
class CConfirmAuth;
}
namespace platform {
class UserInterface;
}

class CConfirmAuth : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// "OK" runs `onOk` with message boxes over this dialog: true closes
    /// with OK, false with Cancel.
    explicit CConfirmAuth(std::function<bool(platform::UserInterface&)> onOk, QWidget* parent = nullptr);
    ~CConfirmAuth() override;

private:
    void pressOk();

    std::unique_ptr<Ui::CConfirmAuth> form_;
    std::function<bool(platform::UserInterface&)> onOk_;
};
