/*
 * Shows the pictures that need explaining as one plain text list with a close button. The
 * constructor turns the details into text through listText() and keeps no reference to them, so
 * the vector need not outlive the call.
 */
#include "dialogs/summary/SkipDetailsDlg.h"

#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_SkipDetailsDlg.h"

#include <QPushButton>

namespace dialogs {

namespace {

namespace strings = settings::strings;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

} // namespace

SkipDetailsDlg::SkipDetailsDlg(const std::vector<engine::SkipDetail>& details, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::SkipDetailsDlg>()) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kDetailsCaption));
    form_->intro->setText(text(strings::kDetailsIntro));
    form_->intro->setBuddy(form_->list);
    form_->list->setPlainText(listText(details));
    // The accept role makes the button box emit accepted when this button is pressed, which closes
    // the dialog through the connection below.
    QPushButton* close =
        form_->buttonBox->addButton(text(strings::kDetailsCloseButton), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form_->list->setAccessibleName(text(strings::kDetailsListName));
    WindowPlacement::install(*this, WindowPlacement::Buttons::Close);
}

SkipDetailsDlg::~SkipDetailsDlg() = default;

// Puts the picture on one line and its reason, indented by four spaces, on the next. The heading
// is written once, before the first processed entry, so the input must have the skipped ones
// first. No details give an empty text.
QString SkipDetailsDlg::listText(const std::vector<engine::SkipDetail>& details) {
    QString list;
    bool processedSeen = false;
    for (const engine::SkipDetail& d : details) {
        if (!list.isEmpty())
            list += QLatin1Char('\n');
        // Notes on processed pictures follow the skipped ones, under a line
        // of their own.
        if (d.processed && !processedSeen) {
            processedSeen = true;
            // The line break above ended the previous entry; this second one leaves a blank line
            // before the heading. If the first entry is already a processed one, the text starts
            // with the heading itself.
            if (!list.isEmpty())
                list += QLatin1Char('\n');
            list += text(strings::kDetailsProcessedNotes) + QLatin1Char('\n');
        }
        list +=
            QString::fromStdString(d.picture) + QStringLiteral("\n    ") + QString::fromStdString(d.reason);
    }
    return list;
}

} // namespace dialogs
