/*
 * Shows fixed texts with a single "OK" button that accepts the dialog.
 */
#include "uploader/dialogs/CLoginFailedDlg.h"

#include "ui_CLoginFailedDlg.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CLoginFailedDlg::CLoginFailedDlg(QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CLoginFailedDlg>()) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kLoginFailedHeader);
    SetText(form_->text, texts::kLoginFailedTips);
    connect(form_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because unique_ptr needs the complete Ui type to delete the form.
CLoginFailedDlg::~CLoginFailedDlg() = default;
