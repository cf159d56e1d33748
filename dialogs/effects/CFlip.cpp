/*
 * Starts from the stored flip option, checks the matching radio button and reports clicks through
 * optionChanged(); the starting value sends no signal, so the owner has to read option() after
 * construction.
 */
#include "dialogs/effects/CFlip.h"

#include "dialogs/models/EffectsOptions.h"
#include "dialogs/widgets/RadioTabStops.h"
#include "ui_CFlip.h"

CFlip::CFlip(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::CFlip>()) {
    form_->setupUi(this);
    // Any value other than kFlipHorizontal checks the vertical button.
    option_ = dialogs::EffectsOptions::storedFlipOption();
    (option_ == engine::kFlipHorizontal ? form_->flipHorizontal : form_->flipVertical)->setChecked(true);
    const auto choose = [this](int option) {
        option_ = option;
        emit optionChanged(option_);
    };
    connect(form_->flipHorizontal, &QRadioButton::clicked, this,
            [choose] { choose(engine::kFlipHorizontal); });
    connect(form_->flipVertical, &QRadioButton::clicked, this, [choose] { choose(engine::kFlipVertical); });
    dialogs::RadioTabStops::install(*this);
}

CFlip::~CFlip() = default;
