#include "dialogs/summary/CInfo.h"

#include "platform/folders/UserFolders.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"

#include <QStyle>

#include "ui_CInfo.h"

CInfo::CInfo(const engine::BatchSummary& summary, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CInfo>()), summary_(summary), ui_(ui) {
    form_->setupUi(this);
    // No close box: the dialog ends through its buttons or Escape.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    form_->icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    form_->message->setText(QString::fromStdString(summary_.message));

    for (const engine::OperationKind op : engine::kNextOperations) {
        // The menu texts 390-395 follow the operations' numbers.
        // Menu texts double an ampersand so it shows as one.
        QString text = QString::fromStdString(settings::LoadLocalizedString(settings::strings::kRotateMenu + static_cast<int>(op)));
        form_->nextOperation->addItem(text.replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    form_->nextOperation->setCurrentIndex(engine::initialNextOperationIndex(summary_.operation));

    // The explanation row exists only when something failed; its height is
    // fixed so the dialog grows by exactly kErrorLogExtraHeight.
    const bool hasLog = !summary_.errorLog.empty();
    form_->errorLog->setVisible(hasLog);
    if (hasLog) {
        // The explanation uses CR LF line breaks; a label wants LF.
        QString log = QString::fromStdString(summary_.errorLog);
        log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        form_->errorLog->setText(log);
        // The row is too short for the whole explanation: start it at its
        // first line and keep all of it at hand.
        form_->errorLog->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        form_->errorLog->setToolTip(log);
        form_->errorLog->setFixedHeight(kErrorLogExtraHeight - form_->contentLayout->spacing());
    }

    connect(form_->okButton, &QPushButton::clicked, this, &CInfo::pressOk);
    connect(form_->openFolderButton, &QPushButton::clicked, this, &CInfo::pressOpenFolder);
    connect(form_->nextButton, &QPushButton::clicked, this, &CInfo::pressNextOperation);
    form_->openFolderButton->setFocus();
}

CInfo::~CInfo() = default;

engine::OperationKind CInfo::nextOperation() const { return engine::kNextOperations[selectedIndex()]; }

int CInfo::selectedIndex() const {
    const int i = form_->nextOperation->currentIndex();
    return i < 0 ? 0 : i;
}

void CInfo::pressOk() { finishWith(engine::SummaryResult::Done); }

void CInfo::pressOpenFolder() {
    // Without a folder the file manager still opens, at its usual start: home.
    ui_.openFolder(summary_.destinationFolder.empty() ? platform::profileFolder() : summary_.destinationFolder);
    finishWith(engine::SummaryResult::Closed);
}

void CInfo::pressNextOperation() {
    if (!engine::nextOperationAllowed(summary_.errorLog))
        return;
    finishWith(engine::SummaryResult::NextOperation);
}

void CInfo::reject() {
    result_ = engine::SummaryResult::Closed;
    QDialog::reject();
}

void CInfo::finishWith(engine::SummaryResult result) {
    result_ = result;
    done(static_cast<int>(result));
}
