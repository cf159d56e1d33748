/*
 * Lets the user edit the stored conversion options and writes them back on OK. The constructor
 * loads and shows them before connecting signals, so showing changes no option through a handler.
 * Afterwards the format list and the size-limit switch write to options_ at once, because
 * updateJpegControls() derives the enabled states and the quality title from them. The remaining
 * controls are read in accept().
 */
#include "dialogs/convert/CConvertFormat.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CConvertFormat.h"

#include <QPushButton>

namespace {

namespace strings = settings::strings;

// Longest text read from the size box, as its text buffer held it.
constexpr std::size_t kMaxFileSizeChars = 259;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

} // namespace

CConvertFormat::CConvertFormat(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CConvertFormat>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kConvertCaption));
    convertButton_ = dialogs::addAcceptButton(*form_->buttonBox, strings::kConvertAcceptButton);
    form_->maxFileSizeKB->attach(kMaxFileSizeId, ui_);
    // Rows follow kOutputFormats, the table formatIndex() must agree with when it selects the row
    // of a stored code.
    for (const dialogs::ConvertOptions::Format& f : dialogs::ConvertOptions::kOutputFormats)
        form_->outputFormat->addItem(text(f.text));

    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CConvertFormat::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CConvertFormat::reject);
    connect(form_->outputFormat, &QComboBox::currentTextChanged, this, &CConvertFormat::chooseFormat);
    // The option is set first, since the enabled state of the size box is computed from it.
    connect(form_->maxFileSize, &QCheckBox::toggled, this, [this](bool on) {
        options_.output.maxFileSizeOn = on ? 1 : 0;
        updateJpegControls();
    });
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
}

CConvertFormat::~CConvertFormat() = default;

// Showing, reading and greying share this one order of radios.
dialogs::QualityRadios CConvertFormat::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void CConvertFormat::showOptions() {
    const dialogs::OutputOptions& out = options_.output;
    qualityRadios().show(out.jpegQuality);
    // An unknown stored code selects no entry and is kept.
    form_->outputFormat->setCurrentIndex(dialogs::ConvertOptions::formatIndex(options_.outputFormat));
    form_->maxFileSize->setChecked(out.maxFileSizeOn != 0);
    form_->maxFileSizeKB->setText(QString::number(out.maxFileSizeKB));
    // Needed here because the handlers that otherwise call it are not connected yet.
    updateJpegControls();

    dialogs::OutputOptionsPanel::Texts texts;
    texts.destinationTitle = strings::kConvertDestinationTitle;
    texts.sameAsSource = strings::kConvertSameAsSourceRadio;
    texts.customFolder = strings::kConvertCustomFolderRadio;
    texts.newName = strings::kConvertNewName;
    form_->outputPanel->setUp(options_.output, ui_, texts);
    form_->skipSameFormat->setChecked(options_.skipSameFormat == 1);
}

// Translates the row's text back into a format code. A text without a code leaves the earlier
// choice in place.
void CConvertFormat::chooseFormat(const QString& text) {
    if (const auto code = dialogs::ConvertOptions::formatFromText(text.toStdString()))
        options_.outputFormat = *code;
    updateJpegControls();
}

// Takes all states from the options, so options_ must be up to date before the call. Greyed
// controls keep their values.
void CConvertFormat::updateJpegControls() {
    form_->maxFileSize->setEnabled(options_.sizeLimitSwitchEnabled());
    form_->maxFileSizeKB->setEnabled(options_.sizeLimitBoxEnabled());
    qualityRadios().setEnabled(options_.qualityRadiosEnabled());
    form_->qualityGroup->setTitle(text(options_.qualityTitle()));
}

void CConvertFormat::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

void CConvertFormat::accept() {
    dialogs::ConvertOptions& o = options_;
    // The selection counts even while the radios are greyed.
    qualityRadios().read(o.output.jpegQuality);
    o.skipSameFormat = form_->skipSameFormat->isChecked() ? 1 : 0;
    form_->outputPanel->takeChoices();
    // The size box has no handler, so its number enters the options only here, even if the limit
    // is off.
    o.output.maxFileSizeKB =
        dialogs::decimalPrefix(form_->maxFileSizeKB->text().toStdString(), kMaxFileSizeChars);

    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    // Called last, so the caller finds the final options once the dialog reports OK.
    QDialog::accept();
}
