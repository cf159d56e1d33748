/*
 * Runs a connection check after two timed stages, all on the user-interface thread. Showing the
 * window starts timer_; when it fires, the text changes and wait_ starts, and when that fires, the
 * check runs and the window closes. With 500 and 1500 ms the check begins about two seconds after
 * opening.
 */
#include "uploader/dialogs/CConnectDlg.h"

#include "ui_CConnectDlg.h"
#include "uploader/UploaderTexts.h"
#include "uploader/dialogs/AppIcon.h"

#include <QShowEvent>
#include <QTimerEvent>

using namespace tessaport;

CConnectDlg::CConnectDlg(std::function<bool()> testConnection, QWidget* parent)
    : UploaderDialog(parent), form_(std::make_unique<Ui::CConnectDlg>()),
      testConnection_(std::move(testConnection)) {
    form_->setupUi(this);
    // No caption bar, above every other window; the title still names it
    // in task lists.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ApplyConventions(texts::kCaption, form_->text);
    form_->picture->setPixmap(AppIcon::ConnectPicture(48, 48));
    SetText(form_->text, texts::kConnecting);
}

CConnectDlg::~CConnectDlg() = default;

void CConnectDlg::reject() {
    // From the first timeout on, Escape is ignored, so the check always gets to run.
    if (!fired_)
        UploaderDialog::reject();
}

void CConnectDlg::showEvent(QShowEvent* event) {
    UploaderDialog::showEvent(event);
    if (!fired_ && !timer_.isActive())
        timer_.start(kTimerDelayMs, Qt::PreciseTimer, this);
}

void CConnectDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_.timerId()) {
        // A QBasicTimer repeats until stopped; each stage must happen once.
        timer_.stop();
        fired_ = true;
        SetText(form_->text, texts::kConnectingBusy);
        wait_.start(kWaitMs, Qt::PreciseTimer, this);
        return;
    }
    if (event->timerId() == wait_.timerId()) {
        wait_.stop();
        // The check blocks this thread; show the new text first.
        form_->text->repaint();
        connected_ = testConnection_ && testConnection_();
        // Accepted even when the check failed: callers must ask Connected(), not the dialog's
        // result.
        accept();
        return;
    }
    UploaderDialog::timerEvent(event);
}
