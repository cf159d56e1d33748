/*
 * Runs the choice of a batch rotation: angle, JPEG quality or lossless turn, destination and file
 * naming. The constructor loads options_, shows them and then connects the signals, so showing
 * stored values does not count as a choice. The angle, the lossless flag and the destination reach
 * options_ as soon as the user changes them, while quality and naming are read in accept(). No
 * value is refused here, so accept() always goes on to store the options and close.
 */
#include "dialogs/rotate/CCRotate.h"

#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/FolderPicker.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CCRotate.h"

#include <QPushButton>

CCRotate::CCRotate(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CCRotate>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kRotateCaption)));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialogs::setProgramIcon(*this);
    rotateButton_ = dialogs::addAcceptButton(*form_->buttonBox, QStringLiteral("Rotate"));

    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CCRotate::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CCRotate::reject);
    // The angle is written only by these handlers; accept() does not read the angle radios. A
    // stored angle without a radio therefore survives unless the user picks another one. The
    // captured index ties each radio to the entry of kRotateAngles at the same position, so both
    // orders must change together.
    const auto angles = angleRadios();
    for (std::size_t i = 0; i < angles.size(); ++i)
        connect(angles[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                options_.rotateAngle = dialogs::kRotateAngles[i];
        });
    connect(form_->lossless, &QCheckBox::toggled, this, [this](bool on) {
        options_.losslessRotate = on ? 1 : 0;
        updateQualityRadios();
    });
    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolder, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &CCRotate::pressBrowse);
    dialogs::FitToScreen::install(*this);
}

// The form class is complete only in this source, which the unique_ptr needs to delete it.
CCRotate::~CCRotate() = default;

std::array<QRadioButton*, 4> CCRotate::angleRadios() const {
    // In the order of kRotateAngles.
    return {form_->angleExif, form_->angleClockwise, form_->angleCounterClockwise, form_->angle180};
}

// The order must match kQualityLevels, because showOptions() and accept() translate between radio
// and level by position.
std::array<QRadioButton*, 4> CCRotate::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void CCRotate::showOptions() {
    const dialogs::OutputOptions& out = options_.output;
    // Stored numbers without a radio of their own select none and are kept.
    if (const int a = dialogs::RotateOptions::angleIndex(options_.rotateAngle); a >= 0)
        angleRadios()[static_cast<std::size_t>(a)]->setChecked(true);
    if (const int q = dialogs::OutputOptions::qualityLevelIndex(out.jpegQuality); q >= 0)
        qualityRadios()[static_cast<std::size_t>(q)]->setChecked(true);
    form_->lossless->setChecked(options_.losslessRotate != 0);
    // The check box is not connected yet when this runs, so the greying has to be applied by hand.
    updateQualityRadios();

    // Showing the stored destination must not touch the custom-folder flag,
    // which is stored as it was read until the user picks a destination.
    const bool same = out.sameAsSource != 0;
    // chooseSameAsSource() goes through the options object, which also changes this flag. Saving
    // it before the call and putting it back afterwards leaves only the controls updated.
    const int flag = options_.customFolderFlag;
    (same ? form_->sameAsSource : form_->customFolder)->setChecked(true);
    chooseSameAsSource(same);
    options_.customFolderFlag = flag;

    (out.addSuffix == 0 ? form_->sameName : form_->newName)->setChecked(true);
}

// Passes the choice to the options first, because the text of the folder box is then derived from
// them.
void CCRotate::chooseSameAsSource(bool same) {
    options_.chooseSameAsSource(same);
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(options_.output.folderBoxText()));
    form_->folderBox->setCursorPosition(0);
}

// The options decide whether quality applies, so losslessRotate must be up to date before this
// call, as it is in the check box handler.
void CCRotate::updateQualityRadios() {
    for (QRadioButton* radio : qualityRadios())
        radio->setEnabled(options_.qualityRadiosEnabled());
}

// When the picker is cancelled, the destination and the controls stay as they were.
void CCRotate::pressBrowse() {
    if (!dialogs::pickFolder(ui_, options_.output.customFolder))
        return;
    form_->customFolder->setChecked(true);
    // Needed even after setChecked(): a radio that was already on emits no signal, and the box
    // would keep showing the previous folder.
    chooseSameAsSource(false);
}

void CCRotate::accept() {
    dialogs::RotateOptions& o = options_;
    o.losslessRotate = form_->lossless->isChecked() ? 1 : 0;
    // The selection counts even while lossless rotation greys the radios.
    const auto qualities = qualityRadios();
    // If no quality radio is selected, the stored quality is kept as it was read.
    for (std::size_t i = 0; i < qualities.size(); ++i)
        if (qualities[i]->isChecked())
            o.output.jpegQuality = dialogs::kQualityLevels[i];
    o.output.addSuffix = form_->sameName->isChecked() ? 0 : 1;
    // Set directly instead of through chooseSameAsSource(), so that pressing "Rotate" does not
    // touch the custom-folder flag.
    o.output.sameAsSource = form_->sameAsSource->isChecked() ? 1 : 0;
    if (o.output.sameAsSource)
        o.output.customFolder.clear();

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
