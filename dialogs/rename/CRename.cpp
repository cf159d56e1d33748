/*
 * Shows each old file name beside the name it would get, and lets the user confirm a set that the
 * engine accepts. The constructor fills the controls from the stored options and then sets the
 * mask, which produces the first list. From then on a change to the mask, the counter, the case or
 * the order leads to recompute(), which renews newNames_, the second column and the state of the
 * accept button. accept() goes by that button state, then copies the controls into options_ and
 * stores them; it renames no file itself.
 */
#include "dialogs/rename/CRename.h"

#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "engine/OutputNaming.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CRename.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

namespace strings = settings::strings;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

} // namespace

CRename::CRename(platform::UserInterface& ui, const std::vector<std::string>& pictures, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CRename>()), ui_(ui), pictures_(pictures),
      newNames_(pictures.size()) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kRenameCaption));
    renameButton_ = dialogs::addAcceptButton(*form_->buttonBox, strings::kRenameAcceptButton);
    renameButton_->setEnabled(false);
    form_->start->attach(kStartId, ui_);
    form_->step->attach(kStepId, ui_);

    // The result is not needed: without a settings root the defaults stay in place, and the
    // controls below show three digits, start 1 and step 1.
    options_.load();
    // The case always starts unchanged, whatever was confirmed last.
    form_->caseUnchanged->setChecked(true);
    for (int d = 1; d <= dialogs::kDigitChoices; ++d)
        form_->digits->addItem(QString::number(d));
    // The entries must be in the list before the index is set. An index of -1 leaves none
    // selected.
    form_->digits->setCurrentIndex(options_.digitsIndex);
    form_->start->setText(QString::number(options_.start));
    form_->step->setText(QString::number(options_.step));
    form_->orderTaken->setChecked(options_.orderTaken != 0);

    // Two equal columns, old names first; rows follow the picture list.
    form_->names->setHeaderLabels({text(strings::kOldFileName), text(strings::kNewFileName)});
    form_->names->header()->setSectionResizeMode(QHeaderView::Stretch);
    form_->names->header()->setSectionsMovable(false);
    // Row i belongs to pictures_[i]. recompute() fills the second column by that index, so the
    // rows must keep this order.
    for (const std::string& picture : pictures_) {
        auto* row = new QTreeWidgetItem(form_->names);
        row->setText(0, QString::fromStdString(engine::splitPath(picture).fileName));
    }

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CRename::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CRename::reject);
    connect(form_->mask, &QLineEdit::textChanged, this, &CRename::recompute);
    connect(form_->start, &QLineEdit::textChanged, this, &CRename::recompute);
    connect(form_->step, &QLineEdit::textChanged, this, &CRename::recompute);
    connect(form_->digits, &QComboBox::currentIndexChanged, this, &CRename::recompute);
    // clicked comes from the user's action and not from setChecked(), so code that checks a radio
    // has to call recompute() itself.
    for (QRadioButton* radio : caseRadios())
        connect(radio, &QRadioButton::clicked, this, &CRename::recompute);
    connect(form_->orderTaken, &QCheckBox::toggled, this, &CRename::recompute);
    connect(form_->tokenName, &QPushButton::clicked, this, [this] { appendToken(dialogs::kTokenName); });
    connect(form_->tokenDate, &QPushButton::clicked, this, [this] { appendToken(dialogs::kTokenDate); });
    connect(form_->tokenTime, &QPushButton::clicked, this, [this] { appendToken(dialogs::kTokenTime); });
    connect(form_->tokenCounter, &QPushButton::clicked, this,
            [this] { appendToken(dialogs::kTokenCounter); });

    form_->names->setAccessibleName(text(strings::kRenameNamesName));
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
    dialogs::WindowPlacement::openAtPreferredSize(*this);

    // Must be set before the mask: the setText() below emits textChanged, and that call of
    // recompute() fills the new names for the first time. Until here recompute() returns at once,
    // so a half-built dialog computes nothing.
    ready_ = true;
    form_->mask->setText(QString::fromStdString(std::string(dialogs::kTokenName)));
    // The names shown at first are there to look at: confirming needs a change.
    renameButton_->setEnabled(false);
    form_->mask->setFocus();
}

CRename::~CRename() = default;

std::array<QRadioButton*, 4> CRename::caseRadios() const {
    return {form_->caseUnchanged, form_->caseLower, form_->caseUpper, form_->caseFirstUpper};
}

// Radio i is paired with controls[i], so this list and caseRadios() must keep the same order. With
// the second radio checked the result is kCaseLower, 252.
int CRename::checkedCase() const {
    constexpr std::array<int, 4> controls{dialogs::kCaseUnchanged, dialogs::kCaseLower, dialogs::kCaseUpper,
                                          dialogs::kCaseFirstUpper};
    const auto radios = caseRadios();
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return controls[i];
    return dialogs::kCaseUnchanged;
}

// Setting the text emits textChanged, so the list is recomputed without a call here. A mask of
// "[N]" becomes "[N][C]" after the counter button.
void CRename::appendToken(std::string_view token) {
    // At the end of the mask, wherever the caret is.
    form_->mask->setText(form_->mask->text() +
                         QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
}

void CRename::recompute() {
    if (!ready_)
        return;
    const std::string mask = form_->mask->text().toStdString();
    // Set on each pass and before the test below, because both that test and the preview depend on
    // it.
    captures_.takenOrder = form_->orderTaken->isChecked();
    // The files are not read until the mask or the order first calls for it. The flag also keeps a
    // later pass from appending a second set of details after the first, which has one entry per
    // picture in list order.
    if (!capturesRead_ && engine::needsCaptureDetails(mask, captures_.takenOrder)) {
        // Only the metadata of each picture, once, whatever is typed later.
        for (const std::string& picture : pictures_)
            captures_.details.push_back(engine::CaptureDetails::read(picture));
        capturesRead_ = true;
    }
    const dialogs::RenamePreview preview = dialogs::RenamePreview::compute(
        pictures_, mask, checkedCase(), form_->digits->currentIndex(), form_->start->text().toStdString(),
        form_->step->text().toStdString(), &captures_);
    newNames_ = preview.names;
    // Rows beyond the end of the new names are blanked, so no name from an earlier pass stays on
    // show.
    for (int i = 0; i < form_->names->topLevelItemCount(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        form_->names->topLevelItem(i)->setText(
            1, at < newNames_.size() ? QString::fromStdString(newNames_[at]) : QString());
    }
    renameButton_->setEnabled(preview.accepted);
}

// The button's state is the only record of whether the current set may be confirmed, so disabling
// the button also blocks accept().
bool CRename::canConfirm() const {
    return renameButton_->isEnabled();
}

// Tests again here because a slot can be called without a click on the button.
void CRename::accept() {
    if (!canConfirm())
        return;
    options_.confirm(checkedCase(), form_->digits->currentIndex(), form_->start->text().toStdString(),
                     form_->step->text().toStdString());
    // confirm() does not cover this field, so it has to be set before store() writes all five
    // values.
    options_.orderTaken = form_->orderTaken->isChecked() ? 1 : 0;
    // A store that fails is silent: the rename still runs.
    options_.store();
    QDialog::accept();
}
