/*
 * Holds the sepia colour, starting from the stored one; the chooser and the reset both go through
 * setColour(), which keeps value, swatch and signal in step.
 */
#include "dialogs/effects/CSepia.h"

#include "dialogs/models/EffectsOptions.h"
#include "platform/ui/UserInterface.h"
#include "ui_CSepia.h"

CSepia::CSepia(platform::UserInterface& ui, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::CSepia>()), ui_(ui) {
    form_->setupUi(this);
    colour_ = dialogs::EffectsOptions::storedMainColour();
    form_->swatch->setColour(colour_);
    connect(form_->chooseColour, &QToolButton::clicked, this, &CSepia::pressChoose);
    connect(form_->defaultColour, &QPushButton::clicked, this, &CSepia::pressDefault);
}

CSepia::~CSepia() = default;

void CSepia::pressChoose() {
    // No value from the chooser leaves the colour as it is and sends no signal.
    if (const auto chosen = ui_.pickColour(colour_))
        setColour(*chosen);
}

void CSepia::pressDefault() {
    setColour(dialogs::EffectsOptions::kDefaultMainColour);
}

void CSepia::setColour(std::uint32_t colour) {
    // The top byte is dropped: 0xFF102030 becomes 0x102030.
    colour_ = colour & 0xFFFFFF;
    form_->swatch->setColour(colour_);
    emit colourChanged(colour_);
}
