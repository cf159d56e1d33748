#include "uploader/dialogs/CSkyloftDlg.h"

#include "platform/ui/UserInterface.h"
#include "ui_CSkyloftDlg.h"
#include "uploader/CPhotoUploader.h"
#include "uploader/UploadThreadProc.h"
#include "uploader/UploaderTexts.h"
#include "uploader/dialogs/DisplayUserInterface.h"
#include "uploader/dialogs/UploadBridge.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

using namespace tessaport;

CSkyloftDlg::CSkyloftDlg(CPhotoUploader& engine, platform::UserInterface* ui, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CSkyloftDlg>()), engine_(engine),
      ownUi_(ui ? nullptr : std::make_unique<DisplayUserInterface>(this)), ui_(ui ? *ui : *ownUi_),
      bridge_(std::make_unique<UploadBridge>()) {
    form_->setupUi(this);
    // The upload may take a while: the window can be minimised (it then
    // draws the program's icon) but, fixed in size, not maximised.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    ApplyConventions(texts::kCaption, form_->uploadingText);
    SetText(form_->totalText, texts::TotalBytesToSend(engine_.GetTotalBytes()));

    // Queued: the worker emits, this thread touches the widgets.
    connect(
        bridge_.get(), &UploadBridge::RangeChanged, this,
        [this](int lower, int upper) { form_->progress->setRange(lower, upper); }, Qt::QueuedConnection);
    connect(
        bridge_.get(), &UploadBridge::PositionChanged, this,
        [this](int position) { form_->progress->setValue(position); }, Qt::QueuedConnection);
    connect(bridge_.get(), &UploadBridge::CompletedTextChanged, form_->completedText, &QLabel::setText,
            Qt::QueuedConnection);
    connect(
        bridge_.get(), &UploadBridge::UploadingTextChanged, this,
        [this](const QString& text) {
            form_->uploadingText->setText(text);
            emit UploadingTextShown(text);
        },
        Qt::QueuedConnection);
    connect(
        bridge_.get(), &UploadBridge::ThumbnailChanged, this,
        [this](const QImage& thumbnail) {
            form_->picture->SetThumbnail(thumbnail);
            emit ThumbnailShown(thumbnail);
        },
        Qt::QueuedConnection);
    connect(bridge_.get(), &UploadBridge::CloseRequested, this, &CSkyloftDlg::Finish, Qt::QueuedConnection);
    connect(form_->cancelButton, &QPushButton::clicked, this, &CSkyloftDlg::PressCancel);
}

CSkyloftDlg::~CSkyloftDlg() {
    StopWorker();
}

BoxSize CSkyloftDlg::ThumbnailBox() const {
    // The area inside the frame, so the thumbnail fits without being cut.
    const QRect inside = form_->picture->contentsRect();
    return {inside.width(), inside.height()};
}

QString CSkyloftDlg::UploadingText() const {
    return form_->uploadingText->text();
}
QString CSkyloftDlg::TotalText() const {
    return form_->totalText->text();
}
QString CSkyloftDlg::CompletedText() const {
    return form_->completedText->text();
}
int CSkyloftDlg::BarValue() const {
    return form_->progress->value();
}
int CSkyloftDlg::BarMaximum() const {
    return form_->progress->maximum();
}
QImage CSkyloftDlg::Thumbnail() const {
    return form_->picture->Thumbnail();
}

void CSkyloftDlg::showEvent(QShowEvent* event) {
    UploaderDialog::showEvent(event);
    if (!started_)
        StartWorker();
}

void CSkyloftDlg::StartWorker() {
    // Never reset: showing the window again must not start a second worker.
    started_ = true;
    workerSet_ = true;
    // Fixed before the worker starts; it only reads its own copy.
    const BoxSize box = ThumbnailBox();
    UploadBridge* bridge = bridge_.get();
    CPhotoUploader* engine = &engine_;
    worker_ = std::thread([engine, bridge, box] { UploadThreadProc(*engine, *bridge, box); });
}

void CSkyloftDlg::StopWorker() {
    if (!worker_.joinable())
        return;
    // The window goes only after the worker: it uses the bridge and engine.
    engine_.RequestCancel();
    // Ends a hold that an open question may have left, as join waits without limit for the worker
    // to return.
    engine_.Release();
    worker_.join();
}

void CSkyloftDlg::Finish(bool ok) {
    if (asking_) {
        // Close once the user has answered; the question still refers to us.
        pendingClose_ = ok ? 1 : 0;
        return;
    }
    // The worker asked to close as its last act: this join is short.
    if (worker_.joinable())
        worker_.join();
    // Tells PressCancel that nothing is left to cancel.
    workerSet_ = false;
    // Calls done directly, since reject is overridden here to ask the question instead of closing.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void CSkyloftDlg::PressCancel() {
    if (!workerSet_ || asking_)
        return;
    // Set before the message box opens, because its event loop can deliver a second Cancel or the
    // worker's request to close.
    asking_ = true;
    engine_.Hold();
    const platform::Answer answer =
        ui_.showMessage(texts::kCancelQuestion, texts::kCaption, platform::MessageButtons::YesNo,
                        platform::MessageIcon::Information);
    engine_.Release();
    if (answer == platform::Answer::Yes) {
        engine_.RequestCancel();
        // Further presses of Cancel now do nothing; the window remains until the worker's own
        // request to close.
        workerSet_ = false;
    }
    asking_ = false;
    // Negative means no request came during the question. If the last file finished meanwhile, the
    // value is 1 and the dialog closes with OK, even after a "Yes". asking_ must be false by now,
    // or Finish would only store the request again.
    if (pendingClose_ >= 0)
        Finish(pendingClose_ == 1);
}

void CSkyloftDlg::reject() {
    PressCancel();
}

void CSkyloftDlg::closeEvent(QCloseEvent* event) {
    // Ignored in every case, so the window cannot vanish while the worker runs.
    event->ignore();
    PressCancel();
}

void CSkyloftDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is swallowed so that it cannot press a default button by accident during the upload.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    UploaderDialog::keyPressEvent(event);
}
