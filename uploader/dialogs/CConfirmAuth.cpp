/*
 * Confirms the sign-in in one of two modes, chosen by the constructor: a plain "OK", or a code box
 * with a timer that polls for the browser's return. Whether poll_ is set tells the modes apart
 * afterwards. In code mode a typed code and the browser's return both end in onCodeOk_, and busy_
 * lets only the first of them run. Its answer reaches finish, which closes the dialog.
 */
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
    // The form contains the code widgets in both modes; here they have no use.
    form_->codeLabel->hide();
    form_->code->hide();
    form_->status->hide();
    connect(form_->okButton, &QPushButton::clicked, this, &CConfirmAuth::pressOk);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CConfirmAuth::CConfirmAuth(std::function<BrowserReturn()> poll, CodeAction onOk, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CConfirmAuth>()), poll_(std::move(poll)),
      onCodeOk_(std::move(onOk)) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kConfirmAuthHeader);
    SetText(form_->codeLabel, texts::kPasteCode);
    SetText(form_->status, texts::kWaitingForBrowser);
    // The labels wrap at the header's width, so the box does not widen the window.
    const int width = form_->header->sizeHint().width();
    form_->codeLabel->setMinimumWidth(width);
    form_->status->setMinimumWidth(width);
    connect(form_->okButton, &QPushButton::clicked, this, &CConfirmAuth::pressOk);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(form_->code, &QLineEdit::textChanged, this, &CConfirmAuth::updateOk);
    connect(&pollTimer_, &QTimer::timeout, this, &CConfirmAuth::pollBrowser);
    // textChanged reports changes only, so the initial state, "OK" disabled over an empty box, is
    // set by hand.
    updateOk();
}

CConfirmAuth::~CConfirmAuth() = default;

void CConfirmAuth::showEvent(QShowEvent* event) {
    UploaderDialog::showEvent(event);
    // The status text serves as state: once it says that the browser did not return, showing the
    // window again does not restart the polling.
    if (HasCodeBox() && !busy_ && !pollTimer_.isActive() &&
        StatusText() == QString::fromUtf8(texts::kWaitingForBrowser))
        pollTimer_.start(kPollMs);
}

bool CConfirmAuth::HasCodeBox() const {
    return static_cast<bool>(poll_);
}

QString CConfirmAuth::StatusText() const {
    return form_->status->text();
}

void CConfirmAuth::updateOk() {
    // Without a code box "OK" stays as the form made it. A code of blanks alone counts as empty.
    if (HasCodeBox())
        form_->okButton->setEnabled(!busy_ && !form_->code->text().trimmed().isEmpty());
}

void CConfirmAuth::finish(bool ok) {
    pollTimer_.stop();
    if (ok)
        accept();
    else
        reject();
}

void CConfirmAuth::pollBrowser() {
    if (busy_ || !poll_)
        return;
    switch (poll_()) {
    case BrowserReturn::Waiting:
        return;
    case BrowserReturn::Arrived: {
        // Set before the callback, whose message boxes can run a nested event loop that still
        // delivers clicks. It is never cleared, because either answer closes the dialog.
        busy_ = true;
        pollTimer_.stop();
        updateOk();
        DisplayUserInterface over(this);
        // The empty code marks the browser's return. It takes precedence over anything already
        // typed in the box.
        finish(onCodeOk_ && onCodeOk_(std::string(), over));
        return;
    }
    // The dialog stays open with polling ended; from now on a typed code is the only way to
    // succeed.
    case BrowserReturn::GaveUp:
        pollTimer_.stop();
        SetText(form_->status, texts::kBrowserDidNotReturn);
        form_->code->setFocus();
        return;
    }
}

void CConfirmAuth::pressOk() {
    if (busy_)
        return;
    DisplayUserInterface over(this);
    if (!HasCodeBox()) {
        finish(onOk_ && onOk_(over));
        return;
    }
    // Blanks picked up while pasting are cut off: " 123-456 " is passed on as "123-456".
    const std::string code = form_->code->text().trimmed().toStdString();
    if (code.empty())
        return;
    busy_ = true;
    pollTimer_.stop();
    updateOk();
    finish(onCodeOk_ && onCodeOk_(code, over));
}
