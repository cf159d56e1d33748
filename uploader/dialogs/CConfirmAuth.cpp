#include "uploader/dialogs/CConfirmAuth.h"

#include "ui_CConfirmAuth.h"
#include "uploader/UploaderTexts.h"
#include "uploader/dialogs/DisplayUserInterface.h"

using namespace tessaport;

CConfirmAuth::CConfirmAuth(std::function<bool(platform::UserInterface&)> onOk, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CConfirmAuth>()), onOk_(std::move(onOk)) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kConfirmAuthHeader);
    connect(form_->okButton, &QPushButton::clicked, this, &CConfirmAuth::pressOk);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CConfirmAuth::~CConfirmAuth() = default;

void CConfirmAuth::pressOk() {
    DisplayUserInterface over(this);
    if (onOk_ && onOk_(over))
        accept();
    else
        reject();
}
