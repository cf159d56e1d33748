#include "dialogs/progress/CProgressDlg.h"

#include "dialogs/summary/CInfo.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "engine/BatchRunner.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "ui_CProgressDlg.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QTimerEvent>
#include <filesystem>

namespace {

namespace strings = settings::strings;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

// The width a title bar needs for `caption`: the text in the window title
// font (taken bold, as many desktops draw it) and room for the window's
// icon and title bar buttons.
int captionWidth(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) + 6 * metrics.height();
}

} // namespace

CProgressDlg::CProgressDlg(const std::vector<std::string>& pictures, engine::OperationKind operation,
                           engine::PictureProcessor& processor, platform::UserInterface& ui,
                           engine::BatchChain* chain, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CProgressDlg>()), processor_(processor), ui_(ui),
      chain_(chain) {
    job_.operation = operation;
    job_.pictures = pictures;
    form_->setupUi(this);
    setWindowTitle(text(strings::kProgressCaption));
    setModal(true);
    form_->progress->setAccessibleName(text(strings::kProgressBarName));

    // The picture's name is cut to fit rather than widening the window.
    form_->currentPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form_->currentPicture->setMinimumHeight(form_->currentPicture->fontMetrics().height());
    cancelButton_ =
        form_->buttonBox->addButton(text(strings::kProgressCancelButton), QDialogButtonBox::RejectRole);
    // Enter must not stop a batch by accident.
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &CProgressDlg::pressCancel);

    // Wide enough that the window manager shows the whole caption.
    setMinimumWidth(std::max(minimumSizeHint().width(), captionWidth(windowTitle())));
    // No close box: the Cancel button is the one way to stop.
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::None);
    begin(static_cast<int>(pictures.size()));
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::barValue() const {
    return form_->progress->value();
}

int CProgressDlg::barMaximum() const {
    return form_->progress->maximum();
}

QString CProgressDlg::currentPictureText() const {
    return form_->currentPicture->toolTip();
}

void CProgressDlg::pressCancel() {
    cancel_.request();
    cancelButton_->setEnabled(false);
    if (started_)
        showCurrentPicture(text(strings::kProgressCancelling));
}

void CProgressDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_ && !startTimer_.isActive()) {
        // The first picture is named from the start, not after the delay.
        if (!job_.pictures.empty() && !cancel_.requested())
            working(0, job_.pictures.front());
        startTimer_.start(kStartDelayMs, this);
    }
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
    // The run holds the event loop; draw the bar now, and let a click on
    // Cancel through before the next picture starts.
    form_->progress->repaint();
    QCoreApplication::processEvents();
}

void CProgressDlg::working(std::size_t index, const std::string& picture) {
    if (cancel_.requested())
        return;
    const QString name = QString::fromStdString(std::filesystem::path(picture).filename().string());
    showCurrentPicture(QString::fromStdString(settings::formatMessage(
        settings::LoadLocalizedString(strings::kProgressPicture),
        {std::to_string(index + 1), std::to_string(job_.pictures.size()), name.toStdString()})));
}

void CProgressDlg::showCurrentPicture(const QString& line) {
    QLabel* label = form_->currentPicture;
    label->setToolTip(line);
    label->setText(label->fontMetrics().elidedText(line, Qt::ElideMiddle, label->contentsRect().width()));
    label->repaint();
}

void CProgressDlg::run() {
    started_ = true;
    if (cancel_.requested())
        showCurrentPicture(text(strings::kProgressCancelling));
    engine::BatchRunner::run(job_, processor_, *this, &cancel_);
    const engine::BatchSummary summary = engine::BatchRunner::summarize(job_);
    hide();

    CInfo info(summary, ui_, parentWidget());
    info.exec();
    if (info.summaryResult() == engine::SummaryResult::NextOperation && chain_)
        chain_->runNextOperation(info.nextOperation(), job_.pictures);
    done(QDialog::Accepted);
}
