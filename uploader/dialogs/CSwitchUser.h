#pragma once
// Asks the user to confirm that they signed in as another user.

#include "uploader/dialogs/UploaderDialog.h"

#include <memory>

namespace Ui {
class CSwitchUser;
}

class CSwitchUser : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    explicit CSwitchUser(QWidget* parent = nullptr);
    ~CSwitchUser() override;

private:
    std::unique_ptr<Ui::CSwitchUser> form_;
};
