#include "dialogs/progress/CProgressDlg.h"

#include "dialogs/summary/CInfo.h"
#include "engine/BatchRunner.h"
#include "settings/LoadLocalizedString.h"

#include <QTimerEvent>

#include "ui_CProgressDlg.h"

CProgressDlg::CProgressDlg(const std::vector<std::string>& pictures, engine::OperationKind operation,
                           engine::PictureProcessor& processor, platform::UserInterface& ui,
                           engine::BatchChain* chain, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CProgressDlg>()), processor_(processor), ui_(ui),
      chain_(chain) {
    job_.operation = operation;
    job_.pictures = pictures;
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kProgressCaption)));
    // No buttons and no close box: once started, every picture is handed over.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    setModal(true);
    begin(static_cast<int>(pictures.size()));
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::barValue() const { return form_->progress->value(); }

int CProgressDlg::barMaximum() const { return form_->progress->maximum(); }

void CProgressDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_ && !startTimer_.isActive())
        startTimer_.start(kStartDelayMs, this);
}

void CProgressDlg::timerEvent(QTimerEvent* event) {
    // Only our own start timer runs the batch.
    if (event->timerId() != startTimer_.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    startTimer_.stop();
    if (!started_)
        run();
}

void CProgressDlg::reject() {}

void CProgressDlg::begin(int total) {
    form_->progress->setRange(0, total);
    form_->progress->setValue(0);
}

void CProgressDlg::step() {
    form_->progress->setValue(form_->progress->value() + 1);
    // The run blocks the event loop; draw the bar now, not later.
    form_->progress->repaint();
}

void CProgressDlg::run() {
    started_ = true;
    engine::BatchRunner::run(job_, processor_, *this);
    const engine::BatchSummary summary = engine::BatchRunner::summarize(job_);
    hide();

    CInfo info(summary, ui_, parentWidget());
    info.exec();
    if (info.summaryResult() == engine::SummaryResult::NextOperation && chain_)
        chain_->runNextOperation(info.nextOperation(), job_.pictures);
    done(QDialog::Accepted);
}
