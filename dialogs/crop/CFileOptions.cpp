/*
 * Builds the output options strip and switches it between a wide and a stacked arrangement. The
 * constructor hands the caller's options to the shared panel, adds the quality list and measures
 * the wide arrangement once. Later calls compare the offered width with that measurement, so it
 * must be taken before the first one.
 */
#include "dialogs/crop/CFileOptions.h"

#include "dialogs/widgets/OutputOptionsPanel.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CFileOptions.h"

namespace {

namespace strings = settings::strings;
using Panel = dialogs::OutputOptionsPanel;

} // namespace

CFileOptions::CFileOptions(dialogs::OutputOptions& output, platform::UserInterface& ui, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::CFileOptions>()), output_(output) {
    form_->setupUi(this);
    Panel::Texts texts;
    texts.customFolder = strings::kCropCustomFoldersRadio;
    texts.browse = strings::kCropBrowseButton;
    texts.newName = strings::kCropNewName;
    form_->outputPanel->setUp(output_, ui, texts);
    // The quality choice sits under the file-name choices.
    form_->stripLayout->removeItem(form_->qualityRow);
    form_->outputPanel->addFileNameRow(form_->qualityRow);

    // The row number indexes kQualityLevels, so both must keep the same order.
    for (const auto id :
         {strings::kQualityLow, strings::kQualityMedium, strings::kQualityHigh, strings::kQualityBest})
        form_->qualityList->addItem(QString::fromStdString(settings::LoadLocalizedString(id)));
    // A quality other than the four levels selects no entry.
    form_->qualityList->setCurrentIndex(dialogs::OutputOptions::qualityLevelIndex(output_.jpegQuality));
    // activated fires only on a user's choice, so a stored quality outside the four levels
    // survives until then.
    connect(form_->qualityList, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(dialogs::kQualityLevels.size()))
            output_.jpegQuality = dialogs::kQualityLevels[static_cast<std::size_t>(index)];
    });

    // The arrangement's width is measured once; the texts do not change.
    form_->outputPanel->setArrangement(Panel::Arrangement::SideBySide);
    layout()->activate();
    sideBySideWidth_ = sizeHint().width();
}

// Defined here because unique_ptr needs the complete Ui::CFileOptions to delete it.
CFileOptions::~CFileOptions() = default;

dialogs::OutputOptionsPanel& CFileOptions::panel() const {
    return *form_->outputPanel;
}

bool CFileOptions::sideBySide() const {
    return form_->outputPanel->arrangement() == Panel::Arrangement::SideBySide;
}

QSize CFileOptions::arrangeFor(int maxWidth) {
    // An exact fit counts: for maxWidth 861, a sideBySideWidth_ of 861 stays side by side and 862
    // stacks.
    form_->outputPanel->setArrangement(maxWidth >= sideBySideWidth_ ? Panel::Arrangement::SideBySide
                                                                    : Panel::Arrangement::Stacked);
    // Without this, sizeHint() could still describe the previous arrangement.
    layout()->activate();
    return sizeHint();
}
