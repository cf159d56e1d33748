/*
 * Shows the outcome of a batch and records how the user leaves it. The constructor fills the form
 * from its own copy of the summary and hides the notes, the error explanation and the details
 * button when their text or list is empty. The buttons that end the dialog go through
 * finishWith(), and Escape through reject(); both set result_, which the caller reads after
 * exec(). Opening the details leaves this dialog and its result untouched.
 */
#include "dialogs/summary/CInfo.h"

#include "dialogs/summary/SkipDetailsDlg.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "platform/folders/UserFolders.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CInfo.h"

#include <QStyle>

CInfo::CInfo(const engine::BatchSummary& summary, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CInfo>()), summary_(summary), ui_(ui) {
    form_->setupUi(this);
    const auto text = [](settings::strings::StringId id) {
        return QString::fromStdString(settings::LoadLocalizedString(id));
    };
    setWindowTitle(text(settings::strings::kSummaryCaption));
    form_->okButton->setText(text(settings::strings::kSummaryOkButton));
    form_->openFolderButton->setText(text(settings::strings::kSummaryOpenFolderButton));
    form_->nextButton->setText(text(settings::strings::kSummaryNextOperationButton));
    form_->detailsButton->setText(text(settings::strings::kSummaryDetailsButton));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    form_->icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    form_->message->setText(QString::fromStdString(summary_.message));

    // Entries are added in the order of kNextOperations, so the index of the box can be used
    // directly to look up the operation in nextOperation().
    for (const engine::OperationKind op : engine::kNextOperations) {
        // The menu texts 390-395 follow the operations' numbers.
        // Menu texts double an ampersand so it shows as one.
        QString entry = QString::fromStdString(
            settings::LoadLocalizedString(settings::strings::kRotateMenu + static_cast<int>(op)));
        form_->nextOperation->addItem(entry.replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    // Has to come after the loop: an index cannot be selected before its entry exists.
    form_->nextOperation->setCurrentIndex(engine::initialNextOperationIndex(summary_.operation));

    form_->notes->setText(QString::fromStdString(summary_.notes));
    form_->notes->setVisible(!summary_.notes.empty());

    // The explanation row exists only when something failed. It shows the
    // whole text at the font in use and makes the dialog at least
    // kErrorLogExtraHeight taller.
    const bool hasLog = !summary_.errorLog.empty();
    form_->errorLog->setVisible(hasLog);
    if (hasLog) {
        // The explanation uses CR LF line breaks; a label wants LF.
        QString log = QString::fromStdString(summary_.errorLog);
        log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        form_->errorLog->setText(log);
        // Showing the row also adds one layout spacing, which is taken off here so that both
        // together reach the minimum. With a spacing of 6 the label gets at least 34, and 34 + 6 =
        // 40.
        form_->errorLog->setMinimumHeight(kErrorLogExtraHeight - form_->contentLayout->spacing());
    }
    form_->detailsButton->setVisible(!summary_.details.empty());

    connect(form_->okButton, &QPushButton::clicked, this, &CInfo::pressOk);
    connect(form_->openFolderButton, &QPushButton::clicked, this, &CInfo::pressOpenFolder);
    connect(form_->nextButton, &QPushButton::clicked, this, &CInfo::pressNextOperation);
    connect(form_->detailsButton, &QPushButton::clicked, this, &CInfo::pressDetails);
    form_->nextOperation->setAccessibleName(text(settings::strings::kSummaryNextOperationName));
    form_->openFolderButton->setFocus();
    // No close box: the dialog ends through its buttons or Escape.
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::None);
}

CInfo::~CInfo() = default;

engine::OperationKind CInfo::nextOperation() const {
    return engine::kNextOperations[selectedIndex()];
}

// A combo box reports -1 when nothing is selected; that becomes 0, so nextOperation() falls back
// to the first entry instead of indexing below the array.
int CInfo::selectedIndex() const {
    const int i = form_->nextOperation->currentIndex();
    return i < 0 ? 0 : i;
}

void CInfo::pressOk() {
    finishWith(engine::SummaryResult::Done);
}

void CInfo::pressOpenFolder() {
    // Without a folder the file manager still opens, at its usual start: home.
    ui_.openFolder(summary_.destinationFolder.empty() ? platform::profileFolder()
                                                      : summary_.destinationFolder);
    // Ends with Closed, the same result as Escape, whereas OK ends with Done.
    finishWith(engine::SummaryResult::Closed);
}

// When the error log rules out a next operation, the press does nothing and the dialog stays open
// with its result unchanged.
void CInfo::pressNextOperation() {
    if (!engine::nextOperationAllowed(summary_.errorLog))
        return;
    finishWith(engine::SummaryResult::NextOperation);
}

// Runs modally on top of the summary; its own result is ignored, and the user comes back to the
// same buttons.
void CInfo::pressDetails() {
    dialogs::SkipDetailsDlg details(summary_.details, this);
    details.exec();
}

void CInfo::reject() {
    result_ = engine::SummaryResult::Closed;
    QDialog::reject();
}

// The result is set before done(), since done() hides the dialog, emits finished and lets exec()
// return, after which summaryResult() may be read. The same value also becomes the dialog's return
// code.
void CInfo::finishWith(engine::SummaryResult result) {
    result_ = result;
    done(static_cast<int>(result));
}
