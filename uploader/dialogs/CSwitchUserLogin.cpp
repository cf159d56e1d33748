/*
 * Sets up the sign-in explanation with all its labels in red; OK runs the caller's callback and
 * then accepts, while Cancel rejects without running it.
 */
#include "uploader/dialogs/CSwitchUserLogin.h"

#include "ui_CSwitchUserLogin.h"
#include "uploader/UploaderTexts.h"

using namespace tessaport;

CSwitchUserLogin::CSwitchUserLogin(std::function<void()> onOk, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CSwitchUserLogin>()), onOk_(std::move(onOk)) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kSwitchUserLoginHeader);
    SetText(form_->text, texts::kSwitchUserLoginText);
    // Colours only labels that already exist, so it has to follow setupUi.
    ColourTexts(QColor(255, 0, 0));
    connect(form_->okButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw; without a callback, OK just closes the
        // window.
        if (onOk_)
            onOk_();
        accept();
    });
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CSwitchUserLogin::~CSwitchUserLogin() = default;
