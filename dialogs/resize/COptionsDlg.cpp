/*
 * Runs the choice of a batch resize: target size, quality or file size limit, destination and file
 * naming. The constructor loads the stored options into options_, fills the controls from them and
 * only then connects the signals, so filling does not act as user input. While the dialog is open,
 * the destination and size limit handlers write straight into options_; the other controls are
 * read in accept(). That method validates the custom size before it stores the options and closes,
 * so a refused size leaves the dialog open with nothing stored.
 */
#include "dialogs/resize/COptionsDlg.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/FolderPicker.h"
#include "dialogs/widgets/ProgramIcon.h"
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

// The controls exist only after setupUi(), and the number boxes are attached to ui_ before the
// user can type, so their refused keys beep through it.
COptionsDlg::COptionsDlg(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::COptionsDlg>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kResizeCaption)));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialogs::setProgramIcon(*this);
    resizeButton_ = dialogs::addAcceptButton(*form_->buttonBox, QStringLiteral("Resize"));
    form_->customWidth->attach(kCustomWidthId, ui_);
    form_->customHeight->attach(kCustomHeightId, ui_);
    form_->maxFileSizeKB->attach(kMaxFileSizeId, ui_);

    // load() comes before showOptions(), which reads options_ only. A failed load marks the first
    // run, and the dialog then shows what options_ holds by default.
    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    // Only what the user types picks "Custom:", not the boxes being filled.
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(form_->customWidth), static_cast<QLineEdit*>(form_->customHeight)})
        connect(box, &QLineEdit::textEdited, this, [this] { form_->sizeCustom->setChecked(true); });
    // A radio emits toggled both when it goes on and when it goes off. Acting on "on" alone keeps
    // the radio being left from writing the old destination back.
    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolder, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &COptionsDlg::pressBrowse);
    connect(form_->maxFileSize, &QCheckBox::toggled, this, [this] { updateSizeLimitControls(); });
    dialogs::FitToScreen::install(*this);
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
COptionsDlg::~COptionsDlg() = default;

// Runs before the signals are connected, so setting a radio or check box updates nothing else. The
// dependent controls are therefore brought in line by the direct calls to chooseSameAsSource() and
// updateSizeLimitControls().
void COptionsDlg::showOptions() {
    const std::array<QRadioButton*, 5> sizes{form_->size640, form_->size800, form_->size1024,
                                             form_->sizeHandheld, form_->sizeCustom};
    // Listed in the order of kQualityLevels: the index from qualityLevelIndex() picks the radio
    // here, and accept() turns the position back into a level. The size radios work alike but
    // count from 1, so resizeType 3 selects size1024 and 5 selects "Custom:".
    const std::array<QRadioButton*, 4> qualities{form_->qualityLow, form_->qualityMedium, form_->qualityHigh,
                                                 form_->qualityBest};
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
    if (const int q = dialogs::OutputOptions::qualityLevelIndex(out.jpegQuality); q >= 0)
        qualities[static_cast<std::size_t>(q)]->setChecked(true);
    form_->keepAspect->setChecked(options_.keepAspect != 0);
    form_->doNotEnlarge->setChecked(options_.doNotEnlarge != 0);

    const bool same = out.sameAsSource != 0;
    (same ? form_->sameAsSource : form_->customFolder)->setChecked(true);
    chooseSameAsSource(same);

    form_->maxFileSize->setChecked(out.maxFileSizeOn != 0);
    form_->maxFileSizeKB->setText(QString::number(out.maxFileSizeKB));
    updateSizeLimitControls();

    (out.addSuffix == 0 ? form_->sameName : form_->newName)->setChecked(true);
}

// Records the destination and redraws the folder box to match. customFolder is left alone here, so
// a folder chosen earlier survives switching to the source folder and back until OK.
void COptionsDlg::chooseSameAsSource(bool same) {
    options_.output.sameAsSource = same ? 1 : 0;
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(options_.output.folderBoxText()));
    // setText() leaves the cursor at the end, which would scroll a long path out of view at its
    // start.
    form_->folderBox->setCursorPosition(0);
}

// A size limit and a fixed quality exclude each other on screen: while the limit is on, its box is
// open and the quality radios are greyed. Their selection is kept and becomes usable again when
// the limit is switched off.
void COptionsDlg::updateSizeLimitControls() {
    const bool on = form_->maxFileSize->isChecked();
    options_.output.maxFileSizeOn = on ? 1 : 0;
    form_->maxFileSizeKB->setEnabled(on);
    for (QRadioButton* radio :
         {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest})
        radio->setEnabled(!on);
}

// A cancelled picker returns false and changes nothing.
void COptionsDlg::pressBrowse() {
    if (!dialogs::pickFolder(ui_, options_.output.customFolder))
        return;
    // setChecked() emits toggled only when the state changes. If the custom folder was already
    // selected, the handler stays quiet, so the direct call below is what shows the new path.
    form_->customFolder->setChecked(true);
    chooseSameAsSource(false);
}

void COptionsDlg::accept() {
    const std::array<QRadioButton*, 5> sizes{form_->size640, form_->size800, form_->size1024,
                                             form_->sizeHandheld, form_->sizeCustom};
    const std::array<QRadioButton*, 4> qualities{form_->qualityLow, form_->qualityMedium, form_->qualityHigh,
                                                 form_->qualityBest};
    dialogs::ResizeOptions& o = options_;

    // With no radio selected the loop assigns nothing, so a stored size type without a radio
    // passes through unchanged.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i]->isChecked())
            o.resizeType = static_cast<int>(i) + 1;
    o.customWidth = dialogs::decimalPrefix(form_->customWidth->text().toStdString(), kSizeChars);
    o.customHeight = dialogs::decimalPrefix(form_->customHeight->text().toStdString(), kSizeChars);
    o.keepAspect = form_->keepAspect->isChecked() ? 1 : 0;
    o.doNotEnlarge = form_->doNotEnlarge->isChecked() ? 1 : 0;
    o.output.sameAsSource = form_->sameAsSource->isChecked() ? 1 : 0;

    // The values were written to options_ before this test, so after a refusal they stay there but
    // are not stored. The width is looked at first: 0 x 600 and 0 x 0 lead to the width box, 800 x
    // 0 to the height box.
    if (const auto error = o.validate()) {
        ui_.showMessage(settings::LoadLocalizedString(*error), "Lumetra Pro", platform::MessageButtons::Ok,
                        platform::MessageIcon::Warning);
        // Put the user where the fix is.
        CEditBoxEx* box = o.customWidth <= 0 ? form_->customWidth : form_->customHeight;
        box->setFocus();
        // With the text selected, the next digit typed replaces the bad value.
        box->selectAll();
        return;
    }

    // The selection counts even while the radios are greyed by the size limit.
    for (std::size_t i = 0; i < qualities.size(); ++i)
        if (qualities[i]->isChecked())
            o.output.jpegQuality = dialogs::kQualityLevels[i];
    o.output.addSuffix = form_->sameName->isChecked() ? 0 : 1;
    // The custom folder is dropped only now that the choice is final, so none is stored along with
    // "same as source".
    if (o.output.sameAsSource)
        o.output.customFolder.clear();
    o.output.maxFileSizeOn = form_->maxFileSize->isChecked() ? 1 : 0;
    o.output.maxFileSizeKB =
        dialogs::decimalPrefix(form_->maxFileSizeKB->text().toStdString(), kMaxFileSizeChars);

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    // The base class call closes the dialog with the accepted result; an unqualified accept()
    // would call this method again.
    QDialog::accept();
}
