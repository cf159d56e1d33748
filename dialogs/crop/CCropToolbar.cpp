/*
 * Offers the crop style, the aspect ratio and the fixed size, and keeps the choices in a
 * CropOptions object owned by the caller. User actions change the options, then the boxes and
 * enabled states, and finally emit a signal, so listeners see a finished state. The ratio in force
 * is held in ratio_ as width over height, already turned for portrait. Typed sizes stay in the
 * boxes until readForCrop() moves them into the options; limitFixedSizeToPicture() works on those
 * options and so belongs after it.
 */
#include "dialogs/crop/CCropToolbar.h"

#include "dialogs/models/DecimalPrefix.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CCropToolbar.h"

#include <QSignalBlocker>
#include <algorithm>

namespace {

using dialogs::CropAspect;
using dialogs::CropOptions;
using dialogs::CropStyle;
namespace strings = settings::strings;

// Characters read from the boxes, as their text buffers held them.
constexpr std::size_t kSizeChars = 4;
constexpr std::size_t kAspectChars = 3;

// These values are also rows of the aspect list, so they must match the order in which the
// constructor adds the entries.
constexpr int kCustomIndex = static_cast<int>(CropAspect::Custom);
constexpr int kPictureIndex = static_cast<int>(CropAspect::Picture);

int numberIn(const QLineEdit* box, std::size_t chars) {
    return dialogs::decimalPrefix(box->text().toStdString(), chars);
}

// A box just wide enough for `digits` digits in the current font.
void fitBoxToDigits(QLineEdit* box, int digits) {
    // Adds two average characters and 8 pixels for frame and cursor room: four digits of 8 pixels,
    // with an average of 8, give 32 + 16 + 8 = 56.
    const int text = box->fontMetrics().horizontalAdvance(QString(digits, u'0'));
    box->setFixedWidth(text + 2 * box->fontMetrics().averageCharWidth() + 8);
}

} // namespace

// options_ is a reference, so the caller's object must outlive the toolbar, and changes appear in
// it directly. The stored values are shown before the signals are connected.
CCropToolbar::CCropToolbar(CropOptions& options, platform::UserInterface& ui, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::CCropToolbar>()), options_(options) {
    form_->setupUi(this);
    form_->aspectX->attach(kAspectXId, ui);
    form_->aspectY->attach(kAspectYId, ui);
    form_->widthBox->attach(kWidthId, ui);
    form_->heightBox->attach(kHeightId, ui);
    fitBoxToDigits(form_->aspectX, 3);
    fitBoxToDigits(form_->aspectY, 3);
    fitBoxToDigits(form_->widthBox, 4);
    fitBoxToDigits(form_->heightBox, 4);
    // In the order of the stored index.
    for (const auto id : {strings::kAspect3x2, strings::kAspect4x3, strings::kAspect16x9,
                          strings::kAspectCustom, strings::kAspectOfPicture})
        form_->aspectList->addItem(QString::fromStdString(settings::LoadLocalizedString(id)));

    showOptions();

    const auto onStyle = [this](QRadioButton* radio, CropStyle style) {
        connect(radio, &QRadioButton::toggled, this, [this, style](bool on) {
            // A change of style toggles two radios, one off and one on; acting on the second alone
            // runs chooseStyle() once.
            if (on)
                chooseStyle(style);
        });
    };
    onStyle(form_->freeStyle, CropStyle::Free);
    onStyle(form_->keepAspectStyle, CropStyle::KeepAspect);
    onStyle(form_->fixedSizeStyle, CropStyle::FixedSize);
    // Only the user's choice counts, not the list being filled.
    connect(form_->aspectList, &QComboBox::activated, this, &CCropToolbar::chooseAspect);
    connect(form_->aspectX, &QLineEdit::textEdited, this, &CCropToolbar::customNumbersEdited);
    connect(form_->aspectY, &QLineEdit::textEdited, this, &CCropToolbar::customNumbersEdited);
    connect(form_->portrait, &QCheckBox::toggled, this, &CCropToolbar::choosePortrait);
    connect(form_->cropButton, &QPushButton::clicked, this, &CCropToolbar::cropPressed);
    connect(form_->cancelButton, &QPushButton::clicked, this, &CCropToolbar::cancelPressed);
    connect(form_->optionsButton, &QPushButton::clicked, this, &CCropToolbar::toggleOptions);
}

CCropToolbar::~CCropToolbar() = default;

void CCropToolbar::showOptions() {
    {
        // Without the blockers a setChecked() on a connected radio would count as a choice, emit
        // styleChanged and move the focus.
        const QSignalBlocker a(form_->freeStyle), b(form_->keepAspectStyle), c(form_->fixedSizeStyle);
        switch (options_.style) {
        case 1:
            form_->freeStyle->setChecked(true);
            break;
        case 2:
            form_->keepAspectStyle->setChecked(true);
            break;
        case 3:
            form_->fixedSizeStyle->setChecked(true);
            break;
        // An unknown stored style checks no radio; cropStyle() then treats it as free.
        default:
            break;
        }
    }
    const int index = options_.aspectIndex;
    // An index outside the list selects no row instead of a wrong one.
    form_->aspectList->setCurrentIndex(index >= 0 && index <= kPictureIndex ? index : -1);
    {
        const QSignalBlocker quiet(form_->portrait);
        form_->portrait->setChecked(options_.aspectPortrait != 0);
    }
    showAspect();
    form_->widthBox->setText(QString::number(options_.width));
    form_->heightBox->setText(QString::number(options_.height));
    updateEnabledStates();
    updateOptionsButton();
}

// Works on copies, so the options keep their order: 3 and 2 appear as 2 : 3 when portrait is on.
void CCropToolbar::showAspectNumbers(int x, int y) {
    // The boxes show the ratio as it is cut: upright, height first.
    if (options_.aspectPortrait)
        std::swap(x, y);
    form_->aspectX->setText(QString::number(x));
    form_->aspectY->setText(QString::number(y));
}

// Fills the boxes and ratio_ from the preset, the picture or the stored custom numbers. If none
// yields a ratio, for instance because a custom number is zero, ratio_ keeps its last value.
void CCropToolbar::showAspect() {
    const int index = options_.aspectIndex;
    std::optional<double> ratio;
    if (const auto numbers = CropOptions::presetNumbers(index)) {
        showAspectNumbers(numbers->first, numbers->second);
        ratio = CropOptions::presetRatio(index);
    } else if (index == kPictureIndex) {
        // Until the picture is known the boxes and the ratio stay as they are.
        if (const auto numbers = CropOptions::pictureNumbers(pictureWidth_, pictureHeight_)) {
            showAspectNumbers(numbers->first, numbers->second);
            ratio = static_cast<double>(pictureWidth_) / pictureHeight_;
        }
    } else {
        showAspectNumbers(options_.customX, options_.customY);
        ratio = CropOptions::customRatio(std::to_string(options_.customX), std::to_string(options_.customY));
    }
    // Portrait inverts the ratio: 1.5 becomes about 0.667.
    if (ratio)
        ratio_ = options_.aspectPortrait ? 1.0 / *ratio : *ratio;
}

CropStyle CCropToolbar::cropStyle() const {
    switch (options_.style) {
    case 2:
        return CropStyle::KeepAspect;
    case 3:
        return CropStyle::FixedSize;
    default:
        return CropStyle::Free;
    }
}

// Reads the box, not the options, so a typed width counts before readForCrop() has stored it.
int CCropToolbar::fixedWidth() const {
    return numberIn(form_->widthBox, kSizeChars);
}

int CCropToolbar::fixedHeight() const {
    return numberIn(form_->heightBox, kSizeChars);
}

// Only the picture's own aspect depends on this size; with another choice the numbers are just
// remembered and no signal is sent.
void CCropToolbar::setPictureSize(int width, int height) {
    pictureWidth_ = width;
    pictureHeight_ = height;
    if (options_.aspectIndex == kPictureIndex) {
        showAspect();
        emit aspectChanged();
    }
}

// Changes the boxes alone. The stored size is untouched and returns when the fixed style is
// chosen.
void CCropToolbar::showSize(dialogs::CropSize size) {
    form_->widthBox->setText(QString::number(size.width));
    form_->heightBox->setText(QString::number(size.height));
}

// The flag is remembered because updateEnabledStates() sets the button again from it.
void CCropToolbar::setCropEnabled(bool enabled) {
    cropEnabled_ = enabled;
    form_->cropButton->setEnabled(enabled);
}

void CCropToolbar::chooseStyle(CropStyle style) {
    options_.style = static_cast<int>(style);
    {
        // All three radios are set with signals blocked, so this does not call itself again
        // through their toggled handlers.
        const QSignalBlocker a(form_->freeStyle), b(form_->keepAspectStyle), c(form_->fixedSizeStyle);
        form_->freeStyle->setChecked(style == CropStyle::Free);
        form_->keepAspectStyle->setChecked(style == CropStyle::KeepAspect);
        form_->fixedSizeStyle->setChecked(style == CropStyle::FixedSize);
    }
    // Must run before the focus is set below, since a disabled box cannot take it.
    updateEnabledStates();
    if (style == CropStyle::FixedSize) {
        form_->widthBox->setText(QString::number(options_.width));
        form_->heightBox->setText(QString::number(options_.height));
        form_->widthBox->setFocus();
    } else if (style == CropStyle::KeepAspect && options_.aspectIndex == kCustomIndex) {
        showAspectNumbers(options_.customX, options_.customY);
        form_->aspectList->setFocus();
    }
    emit styleChanged();
}

void CCropToolbar::chooseAspect(int index) {
    // The stored custom numbers come back even when they make 3:2, so
    // "Custom aspect" stays reachable with its default numbers.
    options_.aspectIndex = CropOptions::presetRatio(index) || index == kPictureIndex ? index : kCustomIndex;
    showAspect();
    form_->aspectList->setCurrentIndex(options_.aspectIndex);
    updateEnabledStates();
    if (options_.aspectIndex == kCustomIndex)
        form_->aspectX->setFocus();
    emit aspectChanged();
}

// The typed numbers must be read before the flag changes, because readCustomNumbers() uses the old
// flag to tell their order. With 5 : 4 typed in landscape, 5 and 4 are stored, then the boxes show
// 4 : 5 and the ratio becomes 0.8. Incomplete numbers are not read, and the stored ones come back.
void CCropToolbar::choosePortrait(bool portrait) {
    // Typed custom numbers are kept, as for landscape.
    if (options_.aspectIndex == kCustomIndex &&
        CropOptions::customRatio(form_->aspectX->text().toStdString(), form_->aspectY->text().toStdString()))
        readCustomNumbers();
    options_.aspectPortrait = portrait ? 1 : 0;
    showAspect();
    emit aspectChanged();
}

// The reverse of showAspectNumbers(): numbers are stored in landscape order, so 4 : 5 on show in
// portrait is kept as 5 and 4.
void CCropToolbar::readCustomNumbers() {
    int x = numberIn(form_->aspectX, kAspectChars);
    int y = numberIn(form_->aspectY, kAspectChars);
    if (options_.aspectPortrait)
        std::swap(x, y);
    options_.customX = x;
    options_.customY = y;
}

// The boxes already show the ratio as it is cut, so it is not inverted for portrait here: 4 and 5
// give 0.8. Only ratio_ changes; the stored custom numbers follow in readForCrop() or
// choosePortrait().
void CCropToolbar::customNumbersEdited() {
    if (options_.aspectIndex != kCustomIndex)
        return;
    // An empty or zero box leaves the ratio as it was.
    ratio_ =
        CropOptions::customRatio(form_->aspectX->text().toStdString(), form_->aspectY->text().toStdString())
            .value_or(ratio_);
    emit aspectChanged();
}

void CCropToolbar::toggleOptions() {
    options_.showOptions = options_.showOptions ? 0 : 1;
    updateOptionsButton();
    emit optionsToggled(options_.showOptions != 0);
}

// Takes over the sizes on show whatever the style is, but the aspect numbers only for the custom
// aspect, so the numbers of a preset never replace the user's own.
void CCropToolbar::readForCrop() {
    options_.width = fixedWidth();
    options_.height = fixedHeight();
    if (options_.aspectIndex == kCustomIndex)
        readCustomNumbers();
}

// Caps each side separately and does not keep the proportions: 5000 x 2000 on a 4000 x 3000
// picture becomes 4000 x 2000. A side whose picture size is not yet known, 0 or less, is not
// capped. The boxes are not rewritten.
void CCropToolbar::limitFixedSizeToPicture() {
    if (cropStyle() != CropStyle::FixedSize)
        return;
    if (pictureWidth_ > 0)
        options_.width = std::min(options_.width, pictureWidth_);
    if (pictureHeight_ > 0)
        options_.height = std::min(options_.height, pictureHeight_);
}

void CCropToolbar::updateEnabledStates() {
    const CropStyle style = cropStyle();
    const bool keepAspect = style == CropStyle::KeepAspect;
    const bool fixed = style == CropStyle::FixedSize;
    form_->aspectList->setEnabled(keepAspect);
    // The ratio can be typed only when the style keeps the aspect and the aspect is custom;
    // otherwise the boxes merely display it.
    for (QLineEdit* box : {static_cast<QLineEdit*>(form_->aspectX), static_cast<QLineEdit*>(form_->aspectY)})
        box->setEnabled(keepAspect && options_.aspectIndex == kCustomIndex);
    form_->aspectColon->setEnabled(keepAspect && options_.aspectIndex == kCustomIndex);
    form_->portrait->setEnabled(keepAspect);
    for (QWidget* w : {static_cast<QWidget*>(form_->widthBox), static_cast<QWidget*>(form_->heightBox),
                       static_cast<QWidget*>(form_->widthLabel), static_cast<QWidget*>(form_->heightLabel)})
        w->setEnabled(fixed);
    form_->cropButton->setEnabled(cropEnabled_);
}

// The label names what the next press does, so it offers less while the options are showing.
void CCropToolbar::updateOptionsButton() {
    const auto id = options_.showOptions ? strings::kLessOptions : strings::kMoreOptions;
    form_->optionsButton->setText(QString::fromStdString(settings::LoadLocalizedString(id)));
}
