/*
 * Offers three ways out of a dialog that has only two results. Start accepts; Cancel and Change
 * User both reject, and changeUser_ tells these two apart when Choice is asked.
 */
#include "uploader/dialogs/CLoginDlg.h"

#include "ui_CLoginDlg.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CLoginDlg::CLoginDlg(const std::string& userName, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CLoginDlg>()) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::SignedInAs(userName));
    SetText(form_->text, texts::kReadyToUpload);
    connect(form_->startButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(form_->changeUserButton, &QPushButton::clicked, this, [this] {
        // Set before reject, so that Choice is already right for code that runs on closing.
        changeUser_ = true;
        reject();
    });
}

CLoginDlg::~CLoginDlg() = default;

LoginChoice CLoginDlg::Choice() const {
    // A dialog's result is Rejected at first, so an unopened one reports Cancel.
    if (result() == QDialog::Accepted)
        return LoginChoice::StartUpload;
    return changeUser_ ? LoginChoice::ChangeUser : LoginChoice::Cancel;
}
