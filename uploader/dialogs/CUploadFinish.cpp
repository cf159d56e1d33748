/*
 * Announces the finished upload. Both buttons accept, and choice_ records whether the user wants
 * to see the pictures, so callers read Choice() instead of the result code.
 */
#include "uploader/dialogs/CUploadFinish.h"

#include "ui_CUploadFinish.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CUploadFinish::CUploadFinish(QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CUploadFinish>()) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kFinishHeader);
    SetText(form_->text, texts::kFinishText);
    connect(form_->goButton, &QPushButton::clicked, this, [this] {
        choice_ = ClosingChoice::GoToFlickr;
        accept();
    });
    // Leaves choice_ at its initial Ok, as closing the window with Escape does.
    connect(form_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CUploadFinish::~CUploadFinish() = default;
