/*
 * Runs the steps of the upload flow as modal dialogs: each is built on the stack, blocks in exec()
 * and is destroyed before the call returns. Where OK or Cancel is all there is to tell, the result
 * code is translated; otherwise the answer is read from the dialog after exec() and before its
 * destruction.
 */
#include "uploader/dialogs/QtFlowUi.h"

#include "uploader/dialogs/CAuthDlg.h"
#include "uploader/dialogs/CConfirmAuth.h"
#include "uploader/dialogs/CConnectDlg.h"
#include "uploader/dialogs/CLoginDlg.h"
#include "uploader/dialogs/CLoginFailedDlg.h"
#include "uploader/dialogs/CSkyloftDlg.h"
#include "uploader/dialogs/CSwitchUser.h"
#include "uploader/dialogs/CSwitchUserLogin.h"
#include "uploader/dialogs/CUploadError.h"
#include "uploader/dialogs/CUploadFinish.h"

namespace tessaport {

namespace {

// Anything but Accepted counts as Cancel; Escape and the close box end a plain QDialog with
// Rejected.
DialogResult resultOf(int code) {
    return code == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
}

} // namespace

bool QtFlowUi::ShowConnect(const std::function<bool()>& testConnection) {
    CConnectDlg dialog(testConnection);
    dialog.exec();
    // The result code is ignored here: the dialog itself says how the test went.
    return dialog.Connected();
}

void QtFlowUi::ShowLoginFailed() {
    CLoginFailedDlg dialog;
    dialog.exec();
}

DialogResult QtFlowUi::ShowAuth(const std::function<bool(platform::UserInterface&)>& onOk) {
    CAuthDlg dialog(onOk);
    return resultOf(dialog.exec());
}

DialogResult QtFlowUi::ShowConfirmAuth(const std::function<bool(platform::UserInterface&)>& onOk) {
    CConfirmAuth dialog(onOk);
    return resultOf(dialog.exec());
}

DialogResult
QtFlowUi::ShowConfirmAuthCode(const std::function<BrowserReturn()>& poll,
                              const std::function<bool(const std::string&, platform::UserInterface&)>& onOk) {
    CConfirmAuth dialog(poll, onOk);
    return resultOf(dialog.exec());
}

LoginChoice QtFlowUi::ShowLogin(const std::string& userName) {
    CLoginDlg dialog(userName);
    dialog.exec();
    return dialog.Choice();
}

DialogResult QtFlowUi::ShowSwitchUserLogin(const std::function<void()>& onOk) {
    CSwitchUserLogin dialog(onOk);
    return resultOf(dialog.exec());
}

DialogResult QtFlowUi::ShowSwitchUser() {
    CSwitchUser dialog;
    return resultOf(dialog.exec());
}

DialogResult QtFlowUi::ShowUpload(CPhotoUploader& engine) {
    // Without a UserInterface the cancel question appears as a box over this window. The dialog's
    // destructor joins its worker, so the thread no longer uses the engine once this returns.
    CSkyloftDlg dialog(engine);
    return resultOf(dialog.exec());
}

ClosingChoice QtFlowUi::ShowUploadFinish() {
    CUploadFinish dialog;
    dialog.exec();
    return dialog.Choice();
}

ClosingChoice QtFlowUi::ShowUploadError(std::size_t received, std::size_t listed) {
    CUploadError dialog(received, listed);
    dialog.exec();
    // Both buttons give Accepted, so the result code could not tell them apart.
    return dialog.Choice();
}

} // namespace tessaport
