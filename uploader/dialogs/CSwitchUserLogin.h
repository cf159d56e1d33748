#pragma once
// Explains how to change user; "OK" opens the service's sign-in page.

#include "uploader/dialogs/UploaderDialog.h"

#include <functional>
#include <memory>

namespace Ui {
class CSwitchUserLogin;
}

class CSwitchUserLogin : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// "OK" runs `onOk`, then closes with OK.
    explicit CSwitchUserLogin(std::function<void()> onOk, QWidget* parent = nullptr);
    ~CSwitchUserLogin() override;

private:
    std::unique_ptr<Ui::CSwitchUserLogin> form_;
    std::function<void()> onOk_;
};
