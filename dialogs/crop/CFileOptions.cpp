#include "dialogs/crop/CFileOptions.h"

#include "dialogs/widgets/FolderPicker.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CFileOptions.h"

#include <algorithm>

namespace {

namespace strings = settings::strings;

} // namespace

CFileOptions::CFileOptions(dialogs::OutputOptions& output, platform::UserInterface& ui, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::CFileOptions>()), output_(output), ui_(ui) {
    form_->setupUi(this);
    for (const auto id :
         {strings::kQualityLow, strings::kQualityMedium, strings::kQualityHigh, strings::kQualityBest})
        form_->qualityList->addItem(QString::fromStdString(settings::LoadLocalizedString(id)));

    showOptions();

    connect(form_->sameAsSource, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(true);
    });
    connect(form_->customFolders, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseSameAsSource(false);
    });
    connect(form_->browseButton, &QPushButton::clicked, this, &CFileOptions::pressBrowse);
    connect(form_->sameName, &QRadioButton::toggled, this,
            [this](bool on) { output_.addSuffix = on ? 0 : 1; });
    connect(form_->qualityList, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(dialogs::kQualityLevels.size()))
            output_.jpegQuality = dialogs::kQualityLevels[static_cast<std::size_t>(index)];
    });
}

CFileOptions::~CFileOptions() = default;

void CFileOptions::showOptions() {
    (output_.addSuffix ? form_->newName : form_->sameName)->setChecked(true);
    const bool same = output_.sameAsSource != 0;
    (same ? form_->sameAsSource : form_->customFolders)->setChecked(true);
    chooseSameAsSource(same);
    // A quality other than the four levels selects no entry.
    form_->qualityList->setCurrentIndex(dialogs::OutputOptions::qualityLevelIndex(output_.jpegQuality));
}

void CFileOptions::chooseSameAsSource(bool same) {
    output_.sameAsSource = same ? 1 : 0;
    form_->folderBox->setEnabled(!same);
    form_->browseButton->setEnabled(!same);
    form_->folderBox->setText(QString::fromStdString(output_.folderBoxText()));
    form_->folderBox->setCursorPosition(0);
}

void CFileOptions::pressBrowse() {
    if (!dialogs::pickFolder(ui_, output_.customFolder))
        return;
    form_->customFolders->setChecked(true);
    chooseSameAsSource(false);
}

bool CFileOptions::fitsSideBySide(int maxWidth) const {
    const int spacing = form_->sections->horizontalSpacing();
    return form_->destinationSection->sizeHint().width() + spacing +
               form_->fileNameSection->sizeHint().width() <=
           maxWidth;
}

QSize CFileOptions::sizeFor(int maxWidth) const {
    const QSize destination = form_->destinationSection->sizeHint();
    const QSize fileName = form_->fileNameSection->sizeHint();
    if (fitsSideBySide(maxWidth))
        return {destination.width() + form_->sections->horizontalSpacing() + fileName.width(),
                std::max(destination.height(), fileName.height())};
    return {std::max(destination.width(), fileName.width()),
            destination.height() + form_->sections->verticalSpacing() + fileName.height()};
}

void CFileOptions::arrangeFor(int maxWidth) {
    const bool wide = fitsSideBySide(maxWidth);
    if (wide == sideBySide_)
        return;
    form_->sections->removeWidget(form_->fileNameSection);
    form_->sections->addWidget(form_->fileNameSection, wide ? 0 : 1, wide ? 1 : 0);
    sideBySide_ = wide;
}
