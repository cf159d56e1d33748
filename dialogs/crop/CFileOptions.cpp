/*
 * Writes each choice straight into the output options it was given by reference, so no later step
 * has to collect them. The same widgets can stand in two arrangements, which arrange() switches by
 * emptying the grids and filling them again. The constructor builds the wide arrangement once to
 * measure it, and arrangeFor() compares the room on offer with that width. The texts therefore
 * have to be in place before the measurement.
 */
#include "dialogs/crop/CFileOptions.h"

#include "dialogs/widgets/FolderPicker.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CFileOptions.h"

#include <algorithm>

namespace {

namespace strings = settings::strings;

} // namespace

CFileOptions::CFileOptions(dialogs::OutputOptions& output, platform::UserInterface& ui, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::CFileOptions>()), output_(output), ui_(ui) {
    form_->setupUi(this);
    for (const auto id :
         {strings::kQualityLow, strings::kQualityMedium, strings::kQualityHigh, strings::kQualityBest})
        form_->qualityList->addItem(QString::fromStdString(settings::LoadLocalizedString(id)));

    showOptions();
    // The arrangement's width is measured once; the texts do not change.
    arrange(true);
    // Makes the layout recompute at once; otherwise sizeHint() could still answer for the state
    // before arrange().
    layout()->activate();
    sideBySideWidth_ = sizeHint().width();

    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolders, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &CFileOptions::pressBrowse);
    // One handler covers both names: turning this radio on clears the suffix flag, and turning it
    // off, as the other is chosen, sets it.
    connect(form_->sameName, &QRadioButton::toggled, this,
            [this](bool on) { output_.addSuffix = on ? 0 : 1; });
    // activated comes from the user's choice only, so an unlisted stored quality survives being
    // shown. The range check keeps an index of -1 away from the array.
    connect(form_->qualityList, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(dialogs::kQualityLevels.size()))
            output_.jpegQuality = dialogs::kQualityLevels[static_cast<std::size_t>(index)];
    });
}

CFileOptions::~CFileOptions() = default;

void CFileOptions::showOptions() {
    (output_.addSuffix ? form_->newName : form_->sameName)->setChecked(true);
    const bool same = output_.sameAsSource != 0;
    (same ? form_->sameAsSource : form_->customFolders)->setChecked(true);
    chooseSameAsSource(same);
    // A quality other than the four levels selects no entry.
    form_->qualityList->setCurrentIndex(dialogs::OutputOptions::qualityLevelIndex(output_.jpegQuality));
}

// Only the flag changes here. The custom folder stays in output_, so switching back to custom
// folders finds it again.
void CFileOptions::chooseSameAsSource(bool same) {
    output_.sameAsSource = same ? 1 : 0;
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(output_.folderBoxText()));
    form_->folderBox->setCursorPosition(0);
}

void CFileOptions::pressBrowse() {
    if (!dialogs::pickFolder(ui_, output_.customFolder))
        return;
    form_->customFolders->setChecked(true);
    // Needed even after setChecked(): if the radio was already on, no signal comes and the new
    // path would not appear in the box.
    chooseSameAsSource(false);
}

// The limit is inclusive: with a measured width of 600, a maxWidth of 600 gives side by side and
// 599 gives the stacked form.
QSize CFileOptions::arrangeFor(int maxWidth) {
    arrange(maxWidth >= sideBySideWidth_);
    layout()->activate();
    return sizeHint();
}

void CFileOptions::arrange(bool sideBySide) {
    Ui::CFileOptions& f = *form_;
    QGridLayout* d = f.destinationLayout;
    QGridLayout* n = f.fileNameLayout;
    // Everything is taken out before it is placed anew, since the two arrangements use different
    // cells. Removing a widget or a nested layout does not delete it, so the same objects can be
    // added again.
    for (QWidget* w : {static_cast<QWidget*>(f.destinationLabel), static_cast<QWidget*>(f.folderBox),
                       static_cast<QWidget*>(f.browseButton)})
        d->removeWidget(w);
    d->removeItem(f.destinationRadios);
    for (QWidget* w : {static_cast<QWidget*>(f.fileNameLabel), static_cast<QWidget*>(f.sameName),
                       static_cast<QWidget*>(f.newName)})
        n->removeWidget(w);
    n->removeItem(f.qualityRow);
    f.sections->removeWidget(f.fileNameSection);
    // Stretch factors stay with a grid when its items leave, so those of the previous arrangement
    // must be cleared. Five covers the highest row used below, row 4.
    for (int i = 0; i < 5; ++i) {
        d->setRowStretch(i, 0);
        d->setColumnStretch(i, 0);
        n->setRowStretch(i, 0);
        n->setColumnStretch(i, 0);
    }
    if (sideBySide) {
        d->addWidget(f.destinationLabel, 0, 0, 1, 2);
        d->addLayout(f.destinationRadios, 1, 0, 1, 2);
        d->addWidget(f.folderBox, 2, 0);
        d->addWidget(f.browseButton, 2, 1);
        d->setColumnStretch(0, 1);
        // Row 3 is empty and takes up the spare height, keeping the destination group at the top
        // beside the file name group, which has a row more.
        d->setRowStretch(3, 1);
        n->addWidget(f.fileNameLabel, 0, 0, 1, 2);
        n->addWidget(f.sameName, 1, 0, 1, 2);
        n->addWidget(f.newName, 2, 0, 1, 2);
        n->addLayout(f.qualityRow, 3, 0, 1, 2);
        n->setRowStretch(4, 1);
        f.sections->addWidget(f.fileNameSection, 0, 1);
    } else {
        // Titles beside their choices save two rows on a small screen.
        d->addWidget(f.destinationLabel, 0, 0);
        d->addLayout(f.destinationRadios, 0, 1, 1, 2);
        d->addWidget(f.folderBox, 1, 1);
        d->addWidget(f.browseButton, 1, 2);
        d->setColumnStretch(1, 1);
        n->addWidget(f.fileNameLabel, 0, 0);
        n->addWidget(f.sameName, 0, 1);
        n->addWidget(f.newName, 1, 1);
        n->addLayout(f.qualityRow, 2, 0, 1, 2);
        n->setColumnStretch(1, 1);
        // The whole section moves from column 1 of the first row to the row below.
        f.sections->addWidget(f.fileNameSection, 1, 0);
    }
    sideBySide_ = sideBySide;
}
