/*
 * Shows the request for permission and leaves the work behind "OK" to the callback it was given.
 * The constructor fills the form and wires the buttons; pressOk turns the callback's answer into
 * the dialog's result. Cancel closes without running the callback.
 */
#include "uploader/dialogs/CAuthDlg.h"

#include "ui_CAuthDlg.h"
#include "uploader/UploaderTexts.h"
#include "uploader/dialogs/DisplayUserInterface.h"

#include <QKeyEvent>

using namespace tessaport;

CAuthDlg::CAuthDlg(std::function<bool(platform::UserInterface&)> onOk, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CAuthDlg>()), onOk_(std::move(onOk)) {
    form_->setupUi(this);
    ApplyConventions(texts::kCaption, form_->header);
    SetPicture(form_->picture);
    SetText(form_->header, texts::kAuthHeader);
    SetText(form_->text, texts::kAuthText);
    ColourTexts(QColor(255, 0, 0));
    connect(form_->okButton, &QPushButton::clicked, this, &CAuthDlg::pressOk);
    connect(form_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CAuthDlg::~CAuthDlg() = default;

void CAuthDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here bypasses the base class, where a dialog's Enter would click the default
        // button.
        event->accept();
        return;
    }
    UploaderDialog::keyPressEvent(event);
}

void CAuthDlg::pressOk() {
    DisplayUserInterface over(this);
    // A missing callback counts as a refusal.
    if (onOk_ && onOk_(over))
        accept();
    else
        reject();
}
