/*
 * Runs a dialog that previews one effect on a list of pictures. loadCurrent() decodes the current
 * picture into before_ at the size of the before view, and paintViews() derives both views from
 * it, so an option change costs no new decode. chooseEffect() replaces the panel, whose signals
 * write into options_ and call optionsChanged(), which also refreshes an open after-mode full
 * preview. loadedBox_ holds the view size of the last decode; the reload timer and showEvent()
 * compare against it. The constructor chooses the effect before the first decode, so paintViews()
 * also runs with an empty before_.
 */
#include "dialogs/effects/CEffects.h"

#include "dialogs/effects/CFlip.h"
#include "dialogs/effects/CGrayScale.h"
#include "dialogs/effects/CInvert.h"
#include "dialogs/effects/CSepia.h"
#include "dialogs/preview/EffectViews.h"
#include "dialogs/preview/PreviewPictures.h"
#include "dialogs/preview/ScreenPicture.h"
#include "dialogs/widgets/AcceptButton.h"
#include "dialogs/widgets/OutputOptionsPanel.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CEffects.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

namespace {

namespace strings = settings::strings;

// How long the views wait after a change of their size before the picture
// is decoded again for the new size.
constexpr int kReloadDelayMs = 80;

QString text(strings::StringId id) {
    return QString::fromStdString(settings::LoadLocalizedString(id));
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor does
// it on every way out, an exception included, and copying is off because a copy would restore a
// second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CEffects::CEffects(platform::UserInterface& ui, const std::vector<std::string>& pictures, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CEffects>()), ui_(ui), pictures_(pictures) {
    form_->setupUi(this);
    setWindowTitle(text(strings::kEffectsDialogCaption));
    applyButton_ = dialogs::addAcceptButton(*form_->buttonBox, strings::kEffectsAcceptButton);
    reservePanelRoom();
    // The order has to match EffectsOptions, whose listIndex() and codeAt() translate between list
    // positions and effect codes. The list is filled before its signal is connected, as adding the
    // first item already changes the current index.
    for (strings::StringId id : {strings::kEffectGrayscale, strings::kEffectInvertColors,
                                 strings::kEffectSepia, strings::kEffectFlip})
        form_->effectList->addItem(text(id));

    firstRun_ = !options_.load();
    showOptions();

    const bool several = pictures_.size() > 1;
    form_->previousButton->setEnabled(several);
    form_->nextButton->setEnabled(several);

    // Every boxChanged restarts the wait, so a steady drag ends in one decode. A box that goes
    // from 400x300 to 500x300 and back before the 80 ms are over matches loadedBox_ again and is
    // not decoded at all.
    reload_.setSingleShot(true);
    reload_.setInterval(kReloadDelayMs);
    connect(&reload_, &QTimer::timeout, this, [this] {
        if (form_->beforeView->deviceBox() != loadedBox_)
            loadCurrent();
    });

    connect(form_->buttonBox, &QDialogButtonBox::accepted, this, &CEffects::accept);
    connect(form_->buttonBox, &QDialogButtonBox::rejected, this, &CEffects::reject);
    connect(form_->effectList, &QComboBox::currentIndexChanged, this, &CEffects::chooseEffect);
    connect(form_->nextButton, &QToolButton::clicked, this, &CEffects::showNext);
    connect(form_->previousButton, &QToolButton::clicked, this, &CEffects::showPrevious);
    connect(form_->fullScreenBefore, &QPushButton::clicked, this,
            [this] { openFullPreview(CFullPreview::Mode::Before); });
    connect(form_->fullScreenAfter, &QPushButton::clicked, this,
            [this] { openFullPreview(CFullPreview::Mode::After); });
    connect(form_->beforeView, &dialogs::PictureView::doubleClicked, this,
            [this] { openFullPreview(CFullPreview::Mode::Before); });
    connect(form_->afterView, &dialogs::PictureView::doubleClicked, this,
            [this] { openFullPreview(CFullPreview::Mode::After); });
    // While the user drags the dialog's size the pictures are re-centred at
    // once and decoded for the new size when the dragging pauses.
    connect(form_->beforeView, &dialogs::PictureView::boxChanged, this, [this] {
        paintViews();
        reload_.start();
    });

    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
    // Resizable, so the views can grow: it opens at the size it asks for
    // as long as the screen has room.
    dialogs::WindowPlacement::openAtPreferredSize(*this);
    // The views have their size now: the first picture is decoded for it.
    layout()->activate();
    loadCurrent();
}

// Builds one throwaway panel of each kind to measure it; they are deleted on return. The width has
// to be final before the heights are taken: with minimum widths of 180 and 220, a wrapping panel
// is asked for its height at 220.
void CEffects::reservePanelRoom() {
    // Every panel gets the room of the largest, so the views and the lists
    // stay where they are whichever effect is chosen.
    QWidget* area = form_->panelArea;
    const std::unique_ptr<QWidget> panels[] = {
        std::make_unique<CGrayScale>(area), std::make_unique<CInvert>(area),
        std::make_unique<CSepia>(ui_, area), std::make_unique<CFlip>(area)};
    // As narrow as the widest panel allows; a panel whose text wraps is
    // measured at that width.
    int width = 0;
    for (const auto& panel : panels)
        width = std::max(width, panel->minimumSizeHint().width());
    int height = 0;
    for (const auto& panel : panels) {
        const int forWidth = panel->hasHeightForWidth() ? panel->heightForWidth(width) : -1;
        height = std::max({height, forWidth, panel->sizeHint().height(), panel->minimumSizeHint().height()});
    }
    area->setFixedSize(width, height);
}

void CEffects::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The views take their final size when the dialog first shows.
    if (form_->beforeView->deviceBox() != loadedBox_) {
        // The decode below already serves the new size, so a waiting reload is dropped.
        reload_.stop();
        loadCurrent();
    }
}

// The composer of an after-mode preview reads options_. As a child, the window would otherwise
// live until the base class destroys its children, when the members here are already gone.
CEffects::~CEffects() {
    closeFullPreview();
}

dialogs::QualityRadios CEffects::qualityRadios() const {
    return {form_->qualityLow, form_->qualityMedium, form_->qualityHigh, form_->qualityBest};
}

void CEffects::showOptions() {
    qualityRadios().show(options_.output.jpegQuality);
    dialogs::OutputOptionsPanel::Texts texts;
    texts.newName = strings::kEffectsNewName;
    form_->outputPanel->setUp(options_.output, ui_, texts);

    const int index = dialogs::EffectsOptions::listIndex(options_.effect);
    // setCurrentIndex() emits nothing when the index is already the current one, so the signal is
    // silenced and chooseEffect() called directly: the panel is made exactly once in either case.
    const QSignalBlocker quiet(form_->effectList);
    form_->effectList->setCurrentIndex(index);
    chooseEffect(index);
}

void CEffects::pressBrowse() {
    form_->outputPanel->pressBrowse();
}

// A new panel with a value starts from the stored one, which is copied into options_ at once, so
// an unstored change made in an earlier panel is replaced. The Shown flags record which panels'
// values count when OK stores the options.
void CEffects::chooseEffect(int index) {
    closeFullPreview();
    if (panel_) {
        panel_->hide();
        delete panel_;
        panel_ = nullptr;
    }
    options_.effect = dialogs::EffectsOptions::codeAt(index);
    QWidget* area = form_->panelArea;
    switch (options_.effect) {
    case engine::kEffectInvert: {
        auto* invert = new CInvert(area);
        options_.invertShown = true;
        options_.channelMask = invert->mask();
        connect(invert, &CInvert::maskChanged, this, [this](int mask) {
            options_.channelMask = mask;
            optionsChanged();
        });
        panel_ = invert;
        break;
    }
    case engine::kEffectSepia: {
        auto* sepia = new CSepia(ui_, area);
        options_.sepiaShown = true;
        options_.mainColour = sepia->colour();
        connect(sepia, &CSepia::colourChanged, this, [this](std::uint32_t colour) {
            options_.mainColour = colour;
            optionsChanged();
        });
        panel_ = sepia;
        break;
    }
    case engine::kEffectFlip: {
        auto* flip = new CFlip(area);
        options_.flipShown = true;
        options_.flipOption = flip->option();
        connect(flip, &CFlip::optionChanged, this, [this](int option) {
            options_.flipOption = option;
            optionsChanged();
        });
        panel_ = flip;
        break;
    }
    default:
        panel_ = new CGrayScale(area);
        break;
    }
    // The panel takes the area as it is; it never resizes it.
    panel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    area->layout()->addWidget(panel_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    panel_->show();
    paintViews();
}

// The QPointer turns null by itself once a window the user closed is deleted. It is also cleared
// here at once, so nothing refreshes a window that is closing.
void CEffects::closeFullPreview() {
    if (fullPreview_)
        fullPreview_->close();
    fullPreview_ = nullptr;
}

void CEffects::showIndex(std::size_t index) {
    if (pictures_.size() < 2)
        return;
    current_ = index;
    loadCurrent();
}

void CEffects::showNext() {
    if (!pictures_.empty())
        showIndex(current_ + 1 >= pictures_.size() ? 0 : current_ + 1);
}

// From index 0 of three pictures this goes to 2. The check for an empty list comes first because
// size() - 1 would wrap round to a huge unsigned number.
void CEffects::showPrevious() {
    if (!pictures_.empty())
        showIndex(current_ == 0 ? pictures_.size() - 1 : current_ - 1);
}

void CEffects::loadCurrent() {
    WaitCursor wait;
    // The box is noted whatever the decode gives, so an unreadable file is not tried again until
    // the box or the current picture changes.
    loadedBox_ = form_->beforeView->deviceBox();
    before_ = current_ < pictures_.size()
                  ? dialogs::preview::decodeFitted(pictures_[current_], loadedBox_).image
                  : imaging::Image();
    paintViews();
}

void CEffects::paintViews() {
    using dialogs::preview::centredInBox;
    form_->beforeView->setPicture(centredInBox(before_, form_->beforeView->deviceBox()));
    // The effect starts from before_ each time, so successive choices do not pile up. It is
    // applied before the centring, so the space round the picture stays out of it.
    form_->afterView->setPicture(centredInBox(
        dialogs::preview::withEffect(before_, options_.effectSettings()), form_->afterView->deviceBox()));
}

void CEffects::optionsChanged() {
    paintViews();
    if (fullPreview_ && fullPreview_->mode() == CFullPreview::Mode::After)
        fullPreview_->refresh();
}

void CEffects::openFullPreview(CFullPreview::Mode mode) {
    closeFullPreview();
    CFullPreview::Composer composer;
    if (mode == CFullPreview::Mode::After) {
        // The effect is the one chosen now (choosing another closes the
        // window); the panel's value is read at every refresh.
        composer = [this, effect = options_.effect](const imaging::Image& decoded, imaging::Size screen) {
            engine::EffectSettings settings = options_.effectSettings();
            settings.effect = effect;
            return dialogs::preview::centredOnScreen(dialogs::preview::withEffect(decoded, settings), screen);
        };
    } else {
        composer = [](const imaging::Image& decoded, imaging::Size screen) {
            return dialogs::preview::centredOnScreen(decoded, screen);
        };
    }
    // The window gets its own copy of the list and its own index, so stepping in it leaves
    // current_ alone.
    fullPreview_ = new CFullPreview(*this, mode, pictures_, current_, std::move(composer));
    fullPreview_->open();
}

void CEffects::accept() {
    dialogs::EffectsOptions& o = options_;
    // The panels' signals have kept the effect values current, but the quality and output choices
    // are still to be taken, so both calls have to come before store().
    qualityRadios().read(o.output.jpegQuality);
    form_->outputPanel->takeChoices();
    closeFullPreview();
    // A store that fails is silent: the batch still runs with these choices.
    o.store();
    QDialog::accept();
}
