/*
 * Runs the resize dialog between the stored options and the form. The constructor loads options_,
 * showOptions() copies it into the controls, and the signals are connected after that, so filling
 * the form sets off none of these handlers. While the dialog is open the size limit checkbox
 * writes its flag straight to options_; the sizes and the other choices are read back in accept().
 * There a custom size that fails validation keeps the dialog open, and otherwise the options are
 * stored before the dialog closes.
 */
#include "dialogs/resize/COptionsDlg.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "ui_COptionsDlg.h"

#include <QPushButton>
#include <array>

namespace {

// Longest texts read from the boxes, as their text buffers held them.
constexpr std::size_t kSizeChars = 255;
constexpr std::size_t kMaxFileSizeChars = 259;

} // namespace

COptionsDlg::COptionsDlg(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::COptionsDlg>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kResizeCaption)));
    resizeButton_ = dialogs::addAcceptButton(*form_->buttonBox, settings::strings::kResizeAcceptButton);
    form_->customWidth->attach(kCustomWidthId, ui_);
    form_->customHeight->attach(kCustomHeightId, ui_);
    form_->maxFileSizeKB->attach(kMaxFileSizeId, ui_);

    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    // Only what the user types picks "Custom:", not the boxes being filled.
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(form_->customWidth), static_cast<QLineEdit*>(form_->customHeight)})
        connect(box, &QLineEdit::textEdited, this, [this] { form_->sizeCustom->setChecked(true); });
    connect(form_->maxFileSize, &QCheckBox::toggled, this, [this] { updateSizeLimitControls(); });
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::showOptions() {
    // The position in this array is the stored number minus 1, so resizeType 3 checks size1024.
    // accept() builds the same list to turn the checked radio back into a number; a change of
    // order in one place must be made in the other too.
    const std::array<QRadioButton*, 5> sizes{form_->size640, form_->size800, form_->size1024,
                                             form_->sizeHandheld, form_->sizeCustom};
    const dialogs::OutputOptions& out = options_.output;

    // Without a stored size (a first run, or a settings root that holds
    // other values only) the boxes stay empty rather than showing 0.
    if (options_.customSizeStored) {
        form_->customWidth->setText(QString::number(options_.customWidth));
        form_->customHeight->setText(QString::number(options_.customHeight));
    }
    // Stored numbers without a radio of their own select none.
    if (options_.resizeType >= 1 && options_.resizeType <= static_cast<int>(sizes.size()))
        sizes[static_cast<std::size_t>(options_.resizeType - 1)]->setChecked(true);
    qualityRadios().show(out.jpegQuality);
    form_->keepAspect->setChecked(options_.keepAspect != 0);
    form_->doNotEnlarge->setChecked(options_.doNotEnlarge != 0);

    dialogs::OutputOptionsPanel::Texts texts;
    texts.customFolder = settings::strings::kResizeCustomFolderRadio;
    texts.newName = settings::strings::kResizeNewName;
    form_->outputPanel->setUp(options_.output, ui_, texts);

    form_->maxFileSize->setChecked(out.maxFileSizeOn != 0);
    form_->maxFileSizeKB->setText(QString::number(out.maxFileSizeKB));
    // Called directly because the toggled signal is not connected yet during construction, and
    // setChecked() emits nothing when the box already has that state.
    updateSizeLimitControls();
}

// A size limit and a chosen quality exclude each other: checking the box enables the kilobyte
// field and greys the quality radios, unchecking it does the reverse. The flag is taken from the
// checkbox, so the checkbox must be set before this is called.
void COptionsDlg::updateSizeLimitControls() {
    const bool on = form_->maxFileSize->isChecked();
    options_.output.maxFileSizeOn = on ? 1 : 0;
    form_->maxFileSizeKB->setEnabled(on);
    qualityRadios().setEnabled(!on);
}

dialogs::QualityRadios COptionsDlg::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void COptionsDlg::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

void COptionsDlg::accept() {
    const std::array<QRadioButton*, 5> sizes{form_->size640, form_->size800, form_->size1024,
                                             form_->sizeHandheld, form_->sizeCustom};
    dialogs::ResizeOptions& o = options_;

    // With no radio checked, the loop leaves resizeType as it was loaded, so a stored number that
    // has no radio survives OK. With size800 checked, i is 1 and resizeType becomes 2.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i]->isChecked())
            o.resizeType = static_cast<int>(i) + 1;
    o.customWidth = dialogs::decimalPrefix(form_->customWidth->text().toStdString(), kSizeChars);
    o.customHeight = dialogs::decimalPrefix(form_->customHeight->text().toStdString(), kSizeChars);
    o.keepAspect = form_->keepAspect->isChecked() ? 1 : 0;
    o.doNotEnlarge = form_->doNotEnlarge->isChecked() ? 1 : 0;

    // Validation looks at options_, so the size fields have to be copied there first. After a
    // refusal options_ therefore already holds the rejected numbers, though nothing has been
    // stored; the next press of the button reads the boxes again.
    if (const auto error = o.validate()) {
        ui_.showMessage(settings::LoadLocalizedString(*error),
                        settings::LoadLocalizedString(settings::strings::kMessageCaption),
                        platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        // Put the user where the fix is.
        CEditBoxEx* box = o.customWidth <= 0 ? form_->customWidth : form_->customHeight;
        // The width is tested first: with 0 by 0 the focus goes to the width box, with 800 by 0 to
        // the height box. Selecting the text lets the user type over the bad number.
        box->setFocus();
        box->selectAll();
        return;
    }

    // The selection counts even while the radios are greyed by the size limit.
    qualityRadios().read(o.output.jpegQuality);
    form_->outputPanel->takeChoices();
    o.output.maxFileSizeOn = form_->maxFileSize->isChecked() ? 1 : 0;
    o.output.maxFileSizeKB =
        dialogs::decimalPrefix(form_->maxFileSizeKB->text().toStdString(), kMaxFileSizeChars);

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
