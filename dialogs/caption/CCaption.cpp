/*
 * Keeps one set of caption options in step with the controls and draws it as a live preview. The
 * constructor fills the lists, loads the options and shows them before it connects signals, so no
 * handler here runs while the controls are being set. From then on the mark and frame handlers
 * write into options_, update the enabled states where needed and call redraw(), which also
 * refreshes an open full-screen preview. The quality radios, the output panel and the number boxes
 * are read in accept(), just before the options are stored.
 */
#include "dialogs/caption/CCaption.h"

#include "dialogs/models/DecimalPrefix.h"
#include "dialogs/models/FontFamilies.h"
#include "dialogs/preview/PreviewPictures.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "imaging/text/FontCatalog.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CCaption.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

namespace strings = settings::strings;

// Digits read from a number box.
constexpr std::size_t kBoxDigits = 3;
// Characters of a path the graphic box shows at least.
constexpr int kGraphicPathChars = 32;

// Looks the string up on each call and keeps no copy; the stored text is taken as UTF-8.
QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

// Reads at most the first kBoxDigits digits and raises a negative result to 0, so margins and
// widths taken from here cannot be below zero.
int boxValue(const QLineEdit& box) {
    return std::max(0, dialogs::decimalPrefix(box.text().toStdString(), kBoxDigits));
}

} // namespace

// The picture list is copied, but ui_ stays a reference. The order of the steps matters: the lists
// must be filled before showOptions() selects rows by index, and the signals come after it so that
// showing the stored values is not taken for the user's input.
CCaption::CCaption(platform::UserInterface& ui, const std::vector<std::string>& pictures, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CCaption>()), ui_(ui), pictures_(pictures) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kCaptionDialogCaption));
    addButton_ = dialogs::addAcceptButton(*form_->buttonBox, strings::kCaptionAcceptButton);
    form_->transparency->attach(kTransparencyId, ui_);
    // These four attach with the same number 0, so unlike the transparency box they all follow one
    // rule.
    for (CEditBoxEx* box : {form_->marginX, form_->marginY, form_->innerWidth, form_->outerWidth})
        box->attach(0, ui_);
    form_->marginXSpin->setOrientation(Qt::Horizontal);
    form_->pages->setAccessibleName(text(strings::kCaptionPagesName));
    // The width is measured in the box's own font, so it grows with the user's font size: at an
    // average of 7 pixels the minimum is 32 * 7 = 224.
    form_->graphicPath->setMinimumWidth(kGraphicPathChars *
                                        form_->graphicPath->fontMetrics().averageCharWidth());

    // The preview's source: the first picture, decoded once.
    if (!pictures_.empty())
        preview_.setPicture(dialogs::preview::decodePicture(pictures_.front()));
    fillLists();
    firstRun_ = !options_.load();
    showOptions();

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CCaption::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CCaption::reject);

    connect(form_->markEnable, &QCheckBox::toggled, this, [this](bool on) {
        options_.markEnabled = on ? 1 : 0;
        applyEnabling();
        redraw();
    });
    // The graphic radio has no handler of its own: choosing it arrives here as markText going off.
    // The transparency box is then written again from the options, which replaces an empty or
    // half-typed entry with the value in force.
    connect(form_->markText, &QRadioButton::toggled, this, [this](bool on) {
        options_.markKind = on ? dialogs::kCaptionMarkText : dialogs::kCaptionMarkGraphic;
        if (!on)
            form_->transparency->setText(QString::number(options_.transparency()));
        applyEnabling();
        redraw();
    });
    connect(form_->captionText, &QLineEdit::textChanged, this, [this](const QString& t) {
        options_.text = t.toStdString();
        redraw();
    });
    // Rows of the list and entries of fonts_ run in parallel. The index is -1 when nothing is
    // selected, and the stored face is then left alone.
    connect(form_->fontList, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < fonts_.size())
            options_.fontFace = fonts_[static_cast<std::size_t>(i)];
        redraw();
    });
    // The option holds the row, not the point size; the row is a position in kCaptionFontSizes.
    connect(form_->sizeList, &QComboBox::currentIndexChanged, this, [this](int i) {
        options_.sizeIndex = i;
        redraw();
    });
    connect(form_->styleList, &QComboBox::currentIndexChanged, this, [this](int i) {
        options_.styleIndex = i;
        redraw();
    });
    connect(form_->textColourMore, &QToolButton::clicked, this,
            [this] { chooseColour(options_.textColour, *form_->textColour); });
    // textEdited comes only from typing, not from setText(), so the handlers that write into this
    // box do not call each other.
    connect(form_->transparency, &QLineEdit::textEdited, this, [this] {
        options_.setTransparency(boxValue(*form_->transparency));
        redraw();
    });
    // The arrows step the opacity while the box shows the transparency, so the text has to be
    // derived again from the options after each step.
    connect(form_->transparencySpin, &dialogs::SpinArrows::arrowClicked, this,
            [this](dialogs::SpinArrow arrow) {
                options_.opacity = dialogs::CaptionOptions::stepOpacity(options_.opacity, arrow);
                form_->transparency->setText(QString::number(options_.transparency()));
                redraw();
            });
    connect(form_->graphicBrowse, &QPushButton::clicked, this, &CCaption::pressGraphicBrowse);
    connect(form_->positionList, &QComboBox::currentIndexChanged, this, [this](int i) {
        options_.position = i;
        applyEnabling();
        redraw();
    });
    connect(form_->marginX, &QLineEdit::textEdited, this, [this] {
        options_.marginX = boxValue(*form_->marginX);
        redraw();
    });
    connect(form_->marginY, &QLineEdit::textEdited, this, [this] {
        options_.marginY = boxValue(*form_->marginY);
        redraw();
    });
    connect(form_->marginXSpin, &dialogs::SpinArrows::arrowClicked, this,
            [this](dialogs::SpinArrow arrow) { stepMargin(*form_->marginX, options_.marginX, arrow, true); });
    connect(form_->marginYSpin, &dialogs::SpinArrows::arrowClicked, this, [this](dialogs::SpinArrow arrow) {
        stepMargin(*form_->marginY, options_.marginY, arrow, false);
    });
    // Wires the controls of one frame ring. The lambdas outlive this constructor and keep a
    // reference to r, which works because both calls pass members of options_, and these live as
    // long as the dialog. A temporary or local ring would dangle.
    const auto ring = [this](QCheckBox* enable, CEditBoxEx* width, QToolButton* more,
                             dialogs::ColourSwatch* swatch, engine::FrameRing& r) {
        connect(enable, &QCheckBox::toggled, this, [this, &r](bool on) {
            r.enabled = on ? 1 : 0;
            applyEnabling();
            redraw();
        });
        connect(width, &QLineEdit::textEdited, this, [this, width, &r] {
            r.width = boxValue(*width);
            redraw();
        });
        connect(more, &QToolButton::clicked, this, [this, swatch, &r] { chooseColour(r.colour, *swatch); });
        connect(swatch, &QToolButton::clicked, this, &CCaption::redraw);
    };
    ring(form_->innerEnable, form_->innerWidth, form_->innerColourMore, form_->innerColour, options_.inner);
    ring(form_->outerEnable, form_->outerWidth, form_->outerColourMore, form_->outerColour, options_.outer);
    connect(form_->textColour, &QToolButton::clicked, this, &CCaption::redraw);

    connect(form_->fullScreenButton, &QPushButton::clicked, this, &CCaption::openFullPreview);
    connect(form_->previewView, &dialogs::PictureView::doubleClicked, this, &CCaption::openFullPreview);
    // A double click beside the picture, but within the group, arrives at the group box, which has
    // no signal for it; eventFilter() catches it there.
    form_->previewGroup->installEventFilter(this);
    connect(form_->previewView, &dialogs::PictureView::boxChanged, this, &CCaption::redraw);

    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
    // Resizable, so the preview can grow: it opens at the size it asks for
    // as long as the screen has room.
    dialogs::WindowPlacement::openAtPreferredSize(*this);
    // Carries out the pending layout at once, so that the first redraw() below reads the size the
    // preview really has from deviceBox().
    layout()->activate();
    // Only now do the controls draw the preview.
    ready_ = true;
    // The first drawing; calls made before ready_ was set returned without doing anything.
    redraw();
}

// The full-screen preview holds a composer that uses this dialog's options and graphic, so it is
// closed here while those members still exist.
CCaption::~CCaption() {
    if (fullPreview_)
        fullPreview_->close();
}

// Built anew for each call. Showing and reading both go through this one list, so they cannot
// disagree about which radio stands for which quality.
dialogs::QualityRadios CCaption::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

// The order of the entries is part of the stored format: size, style and position are saved as row
// numbers. Position 4, for example, is bottom centre and style 1 is bold, so reordering or
// inserting rows would change the meaning of saved settings.
void CCaption::fillLists() {
    fonts_ = dialogs::installedFontFamilies();
    for (const std::string& face : fonts_)
        form_->fontList->addItem(QString::fromStdString(face));
    for (int size : dialogs::kCaptionFontSizes)
        form_->sizeList->addItem(QString::number(size));
    for (strings::StringId id : {strings::kStyleNormal, strings::kStyleBold, strings::kStyleItalic})
        form_->styleList->addItem(text(id));
    for (strings::StringId id :
         {strings::kPositionTopLeft, strings::kPositionTopCenter, strings::kPositionTopRight,
          strings::kPositionBottomLeft, strings::kPositionBottomCenter, strings::kPositionBottomRight})
        form_->positionList->addItem(text(id));
}

// Writes the loaded options into the controls. Since no handler is connected yet, the dependent
// states are not updated on the way, and applyEnabling() is called once at the end. Apart from the
// font face, the code here changes no option itself.
void CCaption::showOptions() {
    const dialogs::CaptionOptions& o = options_;
    form_->markEnable->setChecked(o.markEnabled != 0);
    (o.markKind == dialogs::kCaptionMarkText ? form_->markText : form_->markGraphics)->setChecked(true);
    form_->captionText->setText(QString::fromStdString(o.text));
    // Setting the text leaves the cursor at its end; moving it to 0 shows the beginning of a long
    // caption.
    form_->captionText->setCursorPosition(0);

    // The stored face selects the first family it begins, else the family
    // the font system draws it with, else the first; the face becomes that
    // entry's.
    const int font = dialogs::fontIndexFor(fonts_, o.fontFace, imaging::text::resolvedFamily(o.fontFace));
    form_->fontList->setCurrentIndex(font);
    // With no family to select the index is negative, and the stored face stays as it was.
    if (font >= 0)
        options_.fontFace = fonts_[static_cast<std::size_t>(font)];
    form_->sizeList->setCurrentIndex(o.sizeIndex);
    form_->styleList->setCurrentIndex(o.styleIndex);
    form_->textColour->setColour(o.textColour);

    form_->transparency->setText(QString::number(o.transparency()));
    showGraphicPath();
    form_->positionList->setCurrentIndex(o.position);
    form_->marginX->setText(QString::number(o.marginX));
    form_->marginY->setText(QString::number(o.marginY));

    form_->innerEnable->setChecked(o.inner.enabled != 0);
    form_->innerWidth->setText(QString::number(o.inner.width));
    form_->innerColour->setColour(o.inner.colour);
    form_->outerEnable->setChecked(o.outer.enabled != 0);
    form_->outerWidth->setText(QString::number(o.outer.width));
    form_->outerColour->setColour(o.outer.colour);

    qualityRadios().show(o.output.jpegQuality);
    dialogs::OutputOptionsPanel::Texts texts;
    texts.newName = strings::kCaptionNewName;
    // Only the label for the new name is replaced; the other texts keep their defaults.
    form_->outputPanel->setUp(options_.output, ui_, texts);
    applyEnabling();
}

// Sets the state of each listed control both ways, so it can be called after any change and in any
// order. The rules themselves are asked of the options. Greying a control does not clear its
// value, and accept() still reads greyed number boxes.
void CCaption::applyEnabling() {
    const dialogs::CaptionOptions& o = options_;
    const auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };
    const bool mark = o.markControlsEnabled();
    enable({form_->markGraphics, form_->markText, form_->positionList, form_->marginsGroup}, mark);
    enable({form_->marginYLabel, form_->marginY, form_->marginYSpin}, mark);
    // The horizontal margin has a condition of its own, while the vertical one follows the mark as
    // a whole.
    enable({form_->marginXLabel, form_->marginX, form_->marginXSpin}, o.marginXEnabled());
    enable({form_->captionText, form_->fontLabel, form_->fontList, form_->sizeLabel, form_->sizeList,
            form_->styleLabel, form_->styleList, form_->colorLabel, form_->textColour, form_->textColourMore},
           o.textControlsEnabled());
    enable({form_->transparencyLabel, form_->transparency, form_->transparencySpin, form_->percentLabel,
            form_->graphicPath, form_->graphicBrowse},
           o.graphicControlsEnabled());
    enable({form_->innerWidthLabel, form_->innerWidth, form_->innerPxLabel, form_->innerColorLabel,
            form_->innerColour, form_->innerColourMore},
           o.inner.enabled != 0);
    enable({form_->outerWidthLabel, form_->outerWidth, form_->outerPxLabel, form_->outerColorLabel,
            form_->outerColour, form_->outerColourMore},
           o.outer.enabled != 0);
}

void CCaption::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

// A cancelled picker or an empty answer changes nothing. The chosen file is not examined here:
// redraw() loads it through currentGraphic(), which empties the path again if the file turns out
// to be unreadable.
void CCaption::pressGraphicBrowse() {
    const auto chosen = ui_.pickFile(settings::LoadLocalizedString(strings::kCaptionGraphicChooserTitle),
                                     options_.graphicChooserFolder(),
                                     settings::LoadLocalizedString(strings::kGraphicFileFilter));
    if (!chosen || chosen->empty())
        return;
    options_.graphicPath = *chosen;
    showGraphicPath();
    redraw();
}

// Box and tool tip are both written, also for an empty path, so a dropped graphic disappears from
// both.
void CCaption::showGraphicPath() {
    const QString path = QString::fromStdString(options_.graphicPath);
    form_->graphicPath->setText(path);
    form_->graphicPath->setToolTip(path);
    // The file's name is the part worth reading when the box is too short.
    form_->graphicPath->setCursorPosition(static_cast<int>(path.size()));
}

// The colour is a reference into options_, so the assignment below already changes what is drawn
// and stored. A cancelled chooser leaves colour and swatch untouched.
void CCaption::chooseColour(std::uint32_t& colour, dialogs::ColourSwatch& swatch) {
    const auto chosen = ui_.pickColour(colour);
    if (!chosen)
        return;
    // Keeps the low 24 bits and drops anything above them: 0xFF102030 becomes 0x102030.
    colour = *chosen & 0xFFFFFF;
    swatch.setColour(colour);
    redraw();
}

// Steps from the stored margin, not from the box; the two agree because typing is stored at once.
// The current position is passed along because the step depends on it. setText() does not raise
// textEdited, so the change is drawn once.
void CCaption::stepMargin(QLineEdit& box, int& margin, dialogs::SpinArrow arrow, bool horizontal) {
    margin = horizontal ? dialogs::CaptionOptions::stepMarginX(options_.position, margin, arrow)
                        : dialogs::CaptionOptions::stepMarginY(options_.position, margin, arrow);
    box.setText(QString::number(margin));
    redraw();
}

// Gives null when the mark is off or is a text. Otherwise the image comes from the cache, and the
// caller does not own it. The state is asked after get(), because it describes the path just
// requested.
const imaging::Image* CCaption::currentGraphic() {
    if (!options_.markEnabled || options_.markKind == dialogs::kCaptionMarkText)
        return nullptr;
    const imaging::Image* graphic = graphic_.get(options_.graphicPath);
    // Emptying the option as well as the box keeps an unreadable file from being stored on OK.
    if (graphic_.state() == dialogs::preview::GraphicCache::State::Unreadable) {
        options_.graphicPath.clear();
        showGraphicPath();
    }
    return graphic;
}

void CCaption::redraw() {
    if (!ready_)
        return;
    preview_.setBox(form_->previewView->deviceBox());
    preview_.setPosition(options_.position);
    // Must come before captionSettings() is called, since it may clear the graphic path those
    // settings are made from.
    const imaging::Image* graphic = currentGraphic();
    form_->previewView->setPicture(preview_.render(options_.captionSettings(), graphic));
    if (fullPreview_)
        fullPreview_->refresh();
}

// Only a left double click on the preview group is taken, and true stops it from going further.
// The event type is tested before the cast, because only mouse events may be cast to QMouseEvent.
bool CCaption::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->previewGroup && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openFullPreview();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCaption::openFullPreview() {
    if (fullPreview_)
        fullPreview_->close();
    // The whole picture is composed at full size with the present choices,
    // then fitted to the screen.
    auto composer = [this](const imaging::Image& decoded, imaging::Size screen) {
        // Options and graphic are read each time a picture is composed, not when the window opens,
        // so a refresh() from redraw() shows later changes.
        return dialogs::preview::captionOnScreen(decoded, options_.captionSettings(), currentGraphic(),
                                                 screen);
    };
    // fullPreview_ is a QPointer: it becomes null by itself once the window is deleted, which the
    // checks before close() and refresh() rely on.
    fullPreview_ = new CFullPreview(*this, CFullPreview::Mode::Caption, pictures_, 0, std::move(composer));
    fullPreview_->open();
}

void CCaption::accept() {
    dialogs::CaptionOptions& o = options_;
    qualityRadios().read(o.output.jpegQuality);
    form_->outputPanel->takeChoices();
    // The text and number boxes are read once more, so the stored values are those on show. The
    // other mark and frame choices were already written by their handlers.
    o.text = form_->captionText->text().toStdString();
    o.marginX = boxValue(*form_->marginX);
    o.marginY = boxValue(*form_->marginY);
    o.inner.width = boxValue(*form_->innerWidth);
    o.outer.width = boxValue(*form_->outerWidth);
    if (fullPreview_)
        fullPreview_->close();
    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    // Comes last, so that a caller who learns of the acceptance finds options() complete and the
    // store already attempted.
    QDialog::accept();
}
