/*
 * Runs the dialog that picks how much personal data to remove. Radios, note texts and stored
 * levels are matched by position: index 0 is level 1 and index 2 is level 3. The constructor
 * measures the notes, loads and shows the options, and then connects the radios so that a change
 * of level swaps the note beside them. The level itself reaches options_ in accept(), which also
 * takes the output choices before storing.
 */
#include "dialogs/strip/CRemovePersonalData.h"

#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CRemovePersonalData.h"

#include <QPushButton>
#include <algorithm>

namespace {

namespace strings = settings::strings;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

} // namespace

CRemovePersonalData::CRemovePersonalData(platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CRemovePersonalData>()), ui_(ui) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kStripCaption));
    sizeNotePanel();
    removeButton_ = dialogs::addAcceptButton(*form_->buttonBox, strings::kStripAcceptButton);

    options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CRemovePersonalData::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CRemovePersonalData::reject);
    // Both the radio going off and the one going on emit toggled; reacting to the second alone
    // updates the note once, when the new choice is already checked.
    for (QRadioButton* r : levelRadios())
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showLevelNote();
        });
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
}

CRemovePersonalData::~CRemovePersonalData() = default;

std::array<QRadioButton*, 3> CRemovePersonalData::levelRadios() const {
    return {form_->levelLocation, form_->levelPersonal, form_->levelAll};
}

void CRemovePersonalData::sizeNotePanel() {
    // What each choice takes, for a screen reader with the radio too.
    const auto radios = levelRadios();
    // Must have the order of levelRadios(), since the loop below pairs the two arrays by index.
    const auto notes = levelNotes();
    for (std::size_t i = 0; i < radios.size(); ++i)
        radios[i]->setAccessibleDescription(text(notes[i]));
    // The panel keeps one size whichever choice it describes.
    const int width = form_->notePanel->fontMetrics().averageCharWidth() * 36;
    form_->notePanel->setFixedWidth(width);
    const QMargins m = form_->noteLayout->contentsMargins();
    const int textWidth = width - m.left() - m.right() - 2 * form_->notePanel->frameWidth();
    // Every note is measured with word wrap at that width, and the label reserves the height of
    // the tallest, so switching levels does not make it grow. The 10000 is just a rectangle tall
    // enough not to limit the wrapped text.
    int tallest = 0;
    for (const strings::StringId note : notes)
        tallest = std::max(tallest, form_->levelNote->fontMetrics()
                                        .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text(note))
                                        .height());
    form_->levelNote->setMinimumHeight(tallest);
}

std::array<settings::strings::StringId, 3> CRemovePersonalData::levelNotes() {
    return {strings::kStripLocationNote, strings::kStripPersonalNote, strings::kStripAllNote};
}

void CRemovePersonalData::showLevelNote() {
    const auto radios = levelRadios();
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            form_->levelNote->setText(text(levelNotes()[i]));
}

void CRemovePersonalData::showOptions() {
    // Relies on the level being 1 to 3 once loaded, as it is used as an index without a check
    // here. Level 3 gives index 2, the levelAll radio.
    levelRadios()[static_cast<std::size_t>(options_.level - 1)]->setChecked(true);
    // Needed for the first display, because the radios are connected to the note only after
    // showOptions() returns.
    showLevelNote();
    dialogs::OutputOptionsPanel::Texts texts;
    texts.newName = strings::kStripNewName;
    form_->outputPanel->setUp(options_.output, ui_, texts);
}

void CRemovePersonalData::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

void CRemovePersonalData::accept() {
    dialogs::StripOptions& o = options_;
    const auto radios = levelRadios();
    // Turns the index back into a level: levelPersonal is at index 1 and gives level 2.
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            o.level = static_cast<int>(i) + 1;
    form_->outputPanel->takeChoices();
    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
