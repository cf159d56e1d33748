/*
 * Reports how many pictures arrived and offers two ways out. Both buttons accept, so the
 * difference between them is kept in choice_ and not in the result code.
 */
#include "uploader/dialogs/CUploadError.h"

#include "ui_CUploadError.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CUploadError::CUploadError(std::size_t received, std::size_t listed, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CUploadError>()) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaptionLostConnection, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kErrorHeader);
    SetText(form_->count, texts::UploadedOf(received, listed));
    SetText(form_->text, texts::kErrorText);
    connect(form_->goButton, &QPushButton::clicked, this, [this] {
        // Set before accept() ends exec(), so that the caller can read it straight afterwards.
        choice_ = ClosingChoice::GoToFlickr;
        accept();
    });
    connect(form_->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CUploadError::~CUploadError() = default;
