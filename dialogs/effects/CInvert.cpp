/*
 * Seeds three checkboxes from the stored channel mask, then folds each toggle into the mask and
 * signals the new value. Nothing here writes the mask back to the settings.
 */
#include "dialogs/effects/CInvert.h"

#include "dialogs/models/EffectsOptions.h"
#include "ui_CInvert.h"

CInvert::CInvert(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::CInvert>()) {
    form_->setupUi(this);
    mask_ = dialogs::EffectsOptions::storedChannelMask();
    form_->red->setChecked((mask_ & 1) != 0);
    form_->green->setChecked((mask_ & 2) != 0);
    form_->blue->setChecked((mask_ & 4) != 0);
    // Connected after the boxes are set, so filling them in emits no maskChanged.
    connect(form_->red, &QCheckBox::toggled, this, [this](bool on) { toggle(1, on); });
    connect(form_->green, &QCheckBox::toggled, this, [this](bool on) { toggle(2, on); });
    connect(form_->blue, &QCheckBox::toggled, this, [this](bool on) { toggle(4, on); });
}

CInvert::~CInvert() = default;

// Changes one bit and leaves the others: with a mask of 7, switching green off gives 7 & ~2 = 5.
void CInvert::toggle(int bit, bool on) {
    mask_ = on ? (mask_ | bit) : (mask_ & ~bit);
    emit maskChanged(mask_);
}
