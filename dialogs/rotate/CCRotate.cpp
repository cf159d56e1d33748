/*
 * Runs the rotate dialog between the stored options and the form. The constructor loads options_
 * and shows it before connecting the signals, so displaying stored values does not count as a
 * choice by the user. After that the angle, the lossless flag and the destination choice go into
 * options_ as they change, while accept() reads the quality and the output panel just before
 * storing.
 */
#include "dialogs/rotate/CCRotate.h"

#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CCRotate.h"

#include <QPushButton>

CCRotate::CCRotate(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CCRotate>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kRotateCaption)));
    rotateButton_ = dialogs::addAcceptButton(*form_->buttonBox, settings::strings::kRotateAcceptButton);

    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CCRotate::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CCRotate::reject);
    // A change of radio emits toggled twice, once for the radio going off and once for the one
    // going on; only the latter writes the angle. The index is shared with kRotateAngles, so
    // angleClockwise, at index 1, stores kRotateAngles[1].
    const auto angles = angleRadios();
    for (std::size_t i = 0; i < angles.size(); ++i)
        connect(angles[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                options_.rotateAngle = dialogs::kRotateAngles[i];
        });
    // The flag is written before the radios are refreshed because updateQualityRadios() asks
    // options_, not the checkbox, whether they are enabled.
    connect(form_->lossless, &QCheckBox::toggled, this, [this](bool on) {
        options_.losslessRotate = on ? 1 : 0;
        updateQualityRadios();
    });
    // The custom-folder flag follows the user's choices only, not the
    // stored destination being shown.
    connect(form_->outputPanel, &dialogs::OutputOptionsPanel::destinationChosen, this,
            [this](bool same) { options_.chooseSameAsSource(same); });
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
}

CCRotate::~CCRotate() = default;

std::array<QRadioButton*, 4> CCRotate::angleRadios() const {
    // In the order of kRotateAngles.
    return {form_->angleExif, form_->angleClockwise, form_->angleCounterClockwise, form_->angle180};
}

dialogs::QualityRadios CCRotate::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void CCRotate::showOptions() {
    // Stored numbers without a radio of their own select none and are kept.
    if (const int a = dialogs::RotateOptions::angleIndex(options_.rotateAngle); a >= 0)
        angleRadios()[static_cast<std::size_t>(a)]->setChecked(true);
    qualityRadios().show(options_.output.jpegQuality);
    form_->lossless->setChecked(options_.losslessRotate != 0);
    // The lossless handler is not connected yet while the stored values are shown, so the enabled
    // state of the quality radios is set here by hand.
    updateQualityRadios();

    dialogs::OutputOptionsPanel::Texts texts;
    texts.newName = settings::strings::kRotateNewName;
    form_->outputPanel->setUp(options_.output, ui_, texts);
}

void CCRotate::updateQualityRadios() {
    qualityRadios().setEnabled(options_.qualityRadiosEnabled());
}

void CCRotate::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

// The angle is not read here: the radio handlers have kept it current, and an angle without a
// radio stays as loaded unless the user picks another.
void CCRotate::accept() {
    dialogs::RotateOptions& o = options_;
    o.losslessRotate = form_->lossless->isChecked() ? 1 : 0;
    // The selection counts even while lossless rotation greys the radios.
    qualityRadios().read(o.output.jpegQuality);
    form_->outputPanel->takeChoices();

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
