#include "dialogs/strip/CRemovePersonalData.h"

#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/FolderPicker.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CRemovePersonalData.h"

#include <QPushButton>
#include <algorithm>

namespace {

namespace strings = settings::strings;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

} // namespace

CRemovePersonalData::CRemovePersonalData(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CRemovePersonalData>()), ui_(ui) {
    form_->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialogs::setProgramIcon(*this);
    setTexts();
    removeButton_ = dialogs::addAcceptButton(*form_->buttonBox, text(strings::kStripButton));

    options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CRemovePersonalData::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CRemovePersonalData::reject);
    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolder, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &CRemovePersonalData::pressBrowse);
    for (QRadioButton* r : levelRadios())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showLevelNote();
        });
    dialogs::FitToScreen::install(*this);
}

CRemovePersonalData::~CRemovePersonalData() = default;

std::array<QRadioButton*, 3> CRemovePersonalData::levelRadios() const {
    return {form_->levelLocation, form_->levelPersonal, form_->levelAll};
}

void CRemovePersonalData::setTexts() {
    setWindowTitle(text(strings::kStripCaption));
    form_->whatGroup->setTitle(text(strings::kStripWhatGroup));
    form_->levelLocation->setText(text(strings::kStripLocation));
    form_->levelPersonal->setText(text(strings::kStripPersonal));
    form_->levelAll->setText(text(strings::kStripAll));
    form_->noReencoding->setText(text(strings::kStripNoReencoding));
    form_->fileGroup->setTitle(text(strings::kStripOutputGroup));
    form_->destinationGroup->setTitle(text(strings::kStripDestination));
    form_->sameAsSource->setText(text(strings::kStripSameAsSource));
    form_->customFolder->setText(text(strings::kStripCustomFolder));
    form_->folderBox->setAccessibleName(QString(text(strings::kStripCustomFolder)).remove(QLatin1Char('&')));
    form_->browseButton->setText(text(strings::kStripBrowse));
    form_->fileNameGroup->setTitle(text(strings::kStripFileName));
    form_->sameName->setText(text(strings::kStripReplaceOriginal));
    form_->newName->setText(text(strings::kStripAddSuffix));
    // What each choice takes, for a screen reader with the radio too.
    const auto radios = levelRadios();
    const auto notes = levelNotes();
    for (std::size_t i = 0; i < radios.size(); ++i)
        radios[i]->setAccessibleDescription(text(notes[i]));
    // The panel keeps one size whichever choice it describes.
    const int width = form_->notePanel->fontMetrics().averageCharWidth() * 36;
    form_->notePanel->setFixedWidth(width);
    const QMargins m = form_->noteLayout->contentsMargins();
    const int textWidth = width - m.left() - m.right() - 2 * form_->notePanel->frameWidth();
    int tallest = 0;
    for (const strings::StringId note : notes)
        tallest = std::max(tallest, form_->levelNote->fontMetrics()
                                        .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text(note))
                                        .height());
    form_->levelNote->setMinimumHeight(tallest);
}

std::array<settings::strings::StringId, 3> CRemovePersonalData::levelNotes() {
    return {strings::kStripLocationNote, strings::kStripPersonalNote, strings::kStripAllNote};
}

void CRemovePersonalData::showLevelNote() {
    const auto radios = levelRadios();
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            form_->levelNote->setText(text(levelNotes()[i]));
}

void CRemovePersonalData::showOptions() {
    levelRadios()[static_cast<std::size_t>(options_.level - 1)]->setChecked(true);
    showLevelNote();
    const dialogs::OutputOptions& out = options_.output;
    const bool same = out.sameAsSource != 0;
    (same ? form_->sameAsSource : form_->customFolder)->setChecked(true);
    chooseSameAsSource(same);
    (out.addSuffix == 0 ? form_->sameName : form_->newName)->setChecked(true);
}

void CRemovePersonalData::chooseSameAsSource(bool same) {
    options_.output.sameAsSource = same ? 1 : 0;
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(options_.output.folderBoxText()));
    form_->folderBox->setCursorPosition(0);
}

void CRemovePersonalData::pressBrowse() {
    if (!dialogs::pickFolder(ui_, options_.output.customFolder))
        return;
    form_->customFolder->setChecked(true);
    chooseSameAsSource(false);
}

void CRemovePersonalData::accept() {
    dialogs::StripOptions& o = options_;
    const auto radios = levelRadios();
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            o.level = static_cast<int>(i) + 1;
    o.output.addSuffix = form_->sameName->isChecked() ? 0 : 1;
    o.output.sameAsSource = form_->sameAsSource->isChecked() ? 1 : 0;
    if (o.output.sameAsSource)
        o.output.customFolder.clear();
    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
