/*
 * Fills a two-button window from its form: OK ends exec() with Accepted and Cancel with Rejected,
 * so the result code alone carries the user's answer to the caller.
 */
#include "uploader/dialogs/CSwitchUser.h"

#include "ui_CSwitchUser.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CSwitchUser::CSwitchUser(QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CSwitchUser>()) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kSwitchUserHeader);
    connect(form_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CSwitchUser::~CSwitchUser() = default;
