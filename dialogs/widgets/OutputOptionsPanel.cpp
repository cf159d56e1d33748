/*
 * Shows an OutputOptions that the dialog owns and writes each choice straight back into it. The
 * constructor builds and connects the controls without texts or options; until setUp supplies
 * both, the handlers do nothing. Changes of destination, from a radio or from the folder picker,
 * go through chooseSameAsSource, which updates the options, the folder box and the listeners
 * together. On OK the dialog calls takeChoices, which reads the radios once more and settles the
 * custom folder.
 */
#include "dialogs/widgets/OutputOptionsPanel.h"

#include "dialogs/widgets/CBrowseEditBox.h"
#include "dialogs/widgets/FolderPicker.h"
#include "settings/LoadLocalizedString.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace dialogs {

namespace {

QString text(settings::strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

// The narrowest the folder box gets: wide enough for the default folder's
// short name.
constexpr int kFolderBoxMinimumWidth = 160;

QGroupBox* flatGroup(QWidget* parent, const char* name) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setFlat(true);
    return group;
}

} // namespace

OutputOptionsPanel::OutputOptionsPanel(QWidget* parent) : QWidget(parent) {
    destinationGroup_ = flatGroup(this, "destinationGroup");
    sameAsSource_ = new QRadioButton(destinationGroup_);
    sameAsSource_->setObjectName(QStringLiteral("sameAsSource"));
    customFolder_ = new QRadioButton(destinationGroup_);
    customFolder_->setObjectName(QStringLiteral("customFolder"));
    folderBox_ = new CBrowseEditBox(destinationGroup_);
    folderBox_->setObjectName(QStringLiteral("folderBox"));
    folderBox_->setMinimumWidth(kFolderBoxMinimumWidth);
    browse_ = new QPushButton(destinationGroup_);
    browse_->setObjectName(QStringLiteral("browseButton"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // picker instead of pressing the dialog's default button.
    browse_->setAutoDefault(false);
    auto* destination = new QGridLayout(destinationGroup_);
    destination->setContentsMargins(2, 2, 2, 2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(sameAsSource_);
    radios->addWidget(customFolder_);
    radios->addStretch(1);
    destination->addLayout(radios, 0, 0, 1, 2);
    destination->addWidget(folderBox_, 1, 0);
    destination->addWidget(browse_, 1, 1);
    destination->setColumnStretch(0, 1);

    fileNameGroup_ = flatGroup(this, "fileNameGroup");
    sameName_ = new QRadioButton(fileNameGroup_);
    sameName_->setObjectName(QStringLiteral("sameName"));
    newName_ = new QRadioButton(fileNameGroup_);
    newName_->setObjectName(QStringLiteral("newName"));
    fileNameRows_ = new QVBoxLayout(fileNameGroup_);
    fileNameRows_->setContentsMargins(2, 2, 2, 2);
    fileNameRows_->addWidget(sameName_);
    fileNameRows_->addWidget(newName_);

    groups_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    groups_->setContentsMargins(0, 0, 0, 0);
    groups_->addWidget(destinationGroup_);
    groups_->addWidget(fileNameGroup_);

    // One choice toggles both radios, one off and one on; acting only on the one switched on runs
    // chooseSameAsSource once per choice.
    connect(sameAsSource_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(customFolder_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(browse_, &QPushButton::clicked, this, &OutputOptionsPanel::pressBrowse);
    // The two name radios exclude each other, so this one going off means the suffix was chosen
    // and newName_ needs no connection.
    connect(sameName_, &QRadioButton::toggled, this, [this](bool on) {
        if (options_)
            options_->addSuffix = on ? 0 : 1;
    });
}

OutputOptionsPanel::~OutputOptionsPanel() = default;

void OutputOptionsPanel::setUp(OutputOptions& options, platform::UserInterface& ui, const Texts& texts) {
    options_ = &options;
    ui_ = &ui;
    // Checking the radios below fires their toggled handlers; with ready_ false these fill the
    // controls but send no destinationChosen.
    ready_ = false;
    destinationGroup_->setTitle(text(texts.destinationTitle));
    sameAsSource_->setText(text(texts.sameAsSource));
    customFolder_->setText(text(texts.customFolder));
    browse_->setText(text(texts.browse));
    // The box is named by what it holds; the radio beside it says so.
    folderBox_->setAccessibleName(text(settings::strings::kFolderBoxName));
    fileNameGroup_->setTitle(text(texts.fileNameTitle));
    sameName_->setText(text(texts.sameName));
    newName_->setText(text(texts.newName));

    (options.addSuffix == 0 ? sameName_ : newName_)->setChecked(true);
    const bool same = options.sameAsSource != 0;
    (same ? sameAsSource_ : customFolder_)->setChecked(true);
    // A radio that is already checked, as on a second setUp, emits no toggled, so the folder box
    // and its enabled state are brought up to date here in any case.
    chooseSameAsSource(same);
    ready_ = true;
}

// Leaves the radios as they are; it is their handlers that call it.
void OutputOptionsPanel::chooseSameAsSource(bool same) {
    if (!options_)
        return;
    options_->sameAsSource = same ? 1 : 0;
    folderBox_->setEnabled(!same);
    browse_->setEnabled(!same);
    folderBox_->setText(QString::fromStdString(options_->folderBoxText()));
    // setText leaves the cursor at the end, which would scroll a long path to its tail; this shows
    // its beginning.
    folderBox_->setCursorPosition(0);
    if (ready_)
        emit destinationChosen(same);
}

void OutputOptionsPanel::pressBrowse() {
    // The picker writes directly into the options' custom folder, and a cancel returns before
    // anything on the panel changes.
    if (!options_ || !pickFolder(*ui_, options_->customFolder))
        return;
    // Checking a checked radio emits nothing, so a new folder is then shown by a direct call.
    // Otherwise the check itself runs the handler; either way destinationChosen is sent once.
    if (customFolder_->isChecked())
        chooseSameAsSource(false);
    else
        customFolder_->setChecked(true);
}

void OutputOptionsPanel::takeChoices() {
    if (!options_)
        return;
    options_->addSuffix = sameName_->isChecked() ? 0 : 1;
    options_->sameAsSource = sameAsSource_->isChecked() ? 1 : 0;
    // Emptied only here, so switching to "Same as source" and back while the dialog is open keeps
    // the picked folder.
    if (options_->sameAsSource)
        options_->customFolder.clear();
}

void OutputOptionsPanel::setArrangement(Arrangement arrangement) {
    arrangement_ = arrangement;
    groups_->setDirection(arrangement == Arrangement::SideBySide ? QBoxLayout::LeftToRight
                                                                 : QBoxLayout::TopToBottom);
}

void OutputOptionsPanel::addFileNameRow(QLayout* row) {
    fileNameRows_->addLayout(row);
}

} // namespace dialogs
