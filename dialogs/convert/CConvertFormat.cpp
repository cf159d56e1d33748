/*
 * Edits one options object in a dialog: the constructor loads it, showOptions() fills the form
 * from it, and accept() stores it. The output format, the size limit switch and the destination
 * are written to options_ as soon as they change, because the enabled states and the folder text
 * are worked out from it. The quality, the file name choice, the skip choice and the size number
 * stay in the widgets until accept() reads them. Rejecting the dialog goes past the store.
 */
#include "dialogs/convert/CConvertFormat.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/FolderPicker.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CConvertFormat.h"

#include <QPushButton>

namespace {

// Longest text read from the size box, as its text buffer held it.
constexpr std::size_t kMaxFileSizeChars = 259;

} // namespace

CConvertFormat::CConvertFormat(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CConvertFormat>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(QString::fromStdString(settings::LoadLocalizedString(settings::strings::kConvertCaption)));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialogs::setProgramIcon(*this);
    convertButton_ = dialogs::addAcceptButton(*form_->buttonBox, QStringLiteral("Convert"));
    form_->maxFileSizeKB->attach(kMaxFileSizeId, ui_);
    for (const dialogs::ConvertOptions::Format& f : dialogs::ConvertOptions::kOutputFormats)
        form_->outputFormat->addItem(QString::fromStdString(settings::LoadLocalizedString(f.text)));

    firstRun_ = !options_.load();
    showOptions();

    // The handlers below write to options_, so they are connected only after showOptions() has set
    // the widgets; filling the form does not run them.
    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CConvertFormat::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CConvertFormat::reject);
    connect(form_->outputFormat, &QComboBox::currentTextChanged, this, &CConvertFormat::chooseFormat);
    connect(form_->maxFileSize, &QCheckBox::toggled, this, [this](bool on) {
        options_.output.maxFileSizeOn = on ? 1 : 0;
        updateJpegControls();
    });
    // Switching between the two radios toggles both, one off and one on. Acting only on the one
    // turned on handles each switch once.
    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolder, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &CConvertFormat::pressBrowse);
    dialogs::FitToScreen::install(*this);
}

CConvertFormat::~CConvertFormat() = default;

std::array<QRadioButton*, 4> CConvertFormat::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void CConvertFormat::showOptions() {
    const dialogs::OutputOptions& out = options_.output;
    if (const int q = dialogs::OutputOptions::qualityLevelIndex(out.jpegQuality); q >= 0)
        qualityRadios()[static_cast<std::size_t>(q)]->setChecked(true);
    // An unknown stored code selects no entry and is kept.
    form_->outputFormat->setCurrentIndex(dialogs::ConvertOptions::formatIndex(options_.outputFormat));
    form_->maxFileSize->setChecked(out.maxFileSizeOn != 0);
    form_->maxFileSizeKB->setText(QString::number(out.maxFileSizeKB));
    updateJpegControls();

    const bool same = out.sameAsSource != 0;
    (same ? form_->sameAsSource : form_->customFolder)->setChecked(true);
    // Called directly, because the radios' handlers are not connected yet when the constructor
    // shows the options.
    chooseSameAsSource(same);

    (out.addSuffix == 0 ? form_->sameName : form_->newName)->setChecked(true);
    form_->skipSameFormat->setChecked(options_.skipSameFormat == 1);
}

void CConvertFormat::chooseFormat(const QString& text) {
    // A text that yields no code leaves the stored format as it was.
    if (const auto code = dialogs::ConvertOptions::formatFromText(text.toStdString()))
        options_.outputFormat = *code;
    updateJpegControls();
}

// Works from options_ alone, not from the check box, so it has to run after the format or the size
// limit switch has been written there.
void CConvertFormat::updateJpegControls() {
    form_->maxFileSize->setEnabled(options_.sizeLimitSwitchEnabled());
    form_->maxFileSizeKB->setEnabled(options_.sizeLimitBoxEnabled());
    for (QRadioButton* radio : qualityRadios())
        radio->setEnabled(options_.qualityRadiosEnabled());
}

// The flag is written before folderBoxText() is asked, as both belong to the same output object.
// Cursor position 0 makes a long path show its beginning.
void CConvertFormat::chooseSameAsSource(bool same) {
    options_.output.sameAsSource = same ? 1 : 0;
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(options_.output.folderBoxText()));
    form_->folderBox->setCursorPosition(0);
}

void CConvertFormat::pressBrowse() {
    if (!dialogs::pickFolder(ui_, options_.output.customFolder))
        return;
    // setChecked() signals only when the radio was off. The direct call below refreshes the folder
    // text when the custom folder was already selected and just its path changed.
    form_->customFolder->setChecked(true);
    chooseSameAsSource(false);
}

void CConvertFormat::accept() {
    dialogs::ConvertOptions& o = options_;
    // The selection counts even while the radios are greyed.
    const auto qualities = qualityRadios();
    // Radio i stands for kQualityLevels[i], so both lists must keep the same order. With no radio
    // checked, the stored quality stays.
    for (std::size_t i = 0; i < qualities.size(); ++i)
        if (qualities[i]->isChecked())
            o.output.jpegQuality = dialogs::kQualityLevels[i];
    o.skipSameFormat = form_->skipSameFormat->isChecked() ? 1 : 0;
    o.output.addSuffix = form_->sameName->isChecked() ? 0 : 1;
    o.output.sameAsSource = form_->sameAsSource->isChecked() ? 1 : 0;
    // A folder picked earlier is dropped here, so it is not stored along with "same as source".
    if (o.output.sameAsSource)
        o.output.customFolder.clear();
    o.output.maxFileSizeKB =
        dialogs::decimalPrefix(form_->maxFileSizeKB->text().toStdString(), kMaxFileSizeChars);

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    // Closes the dialog, so it comes last: options() already holds the final values when the
    // caller sees the result.
    QDialog::accept();
}
