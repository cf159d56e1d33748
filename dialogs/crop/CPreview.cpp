#include "dialogs/crop/CPreview.h"

#include "dialogs/crop/CCropToolbar.h"
#include "dialogs/crop/CFileOptions.h"
#include "dialogs/crop/CFrameWndEx.h"
#include "dialogs/crop/CropWindowLayout.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "settings/LoadLocalizedString.h"
#include "ui_CPreview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>

namespace {

// The window's size when no place is stored, before it is fitted to the screen.
constexpr QSize kStartingSize(900, 680);
constexpr int kStripInset = 4;
constexpr int kToolbarBoxExtra = 10;
// How often and how long after showing the window its frame is awaited
// from the window manager; later moves are the user's.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameChecks = 50;

using dialogs::WindowPlacement;

// `outer` moved and shrunk as little as needed to lie inside `screen`.
QRect fittedInto(QRect outer, const QRect& screen) {
    outer.setWidth(std::min(outer.width(), screen.width()));
    outer.setHeight(std::min(outer.height(), screen.height()));
    return WindowPlacement::centred(outer.size(), outer, screen);
}

} // namespace

CPreview::CPreview(const std::vector<std::string>& pictures, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CPreview>()), ui_(ui), files_(ui) {
    form_->setupUi(this);
    setSizeGripEnabled(false);
    if (!pictures.empty())
        pictures_.push_back(pictures.front());

    firstRun_ = !options_.load();
    toolbar_ = new CCropToolbar(options_, ui_, this);
    strip_ = new CFileOptions(options_.output, ui_, this);
    view_ = new CFrameWndEx(*toolbar_, this);
    view_->setAccessibleName(
        QString::fromStdString(settings::LoadLocalizedString(settings::strings::kCropViewName)));
    toolbar_->setCropEnabled(false);
    // A main window of its own, which can be maximized; it keeps its place.
    setWindowFlags(Qt::Window);
    WindowPlacement::install(*this, WindowPlacement::Buttons::MinMaxClose, WindowPlacement::Where::Own);

    connect(view_, &CFrameWndEx::sizeChanged, toolbar_, &CCropToolbar::showSize);
    connect(view_, &CFrameWndEx::selectionChanged, this, &CPreview::selectionChanged);
    connect(toolbar_, &CCropToolbar::styleChanged, view_, &CFrameWndEx::clearSelection);
    connect(toolbar_, &CCropToolbar::aspectChanged, view_, qOverload<>(&QWidget::update));
    connect(toolbar_, &CCropToolbar::optionsToggled, this, [this] {
        updateMinimumSize();
        relayout();
    });
    connect(toolbar_, &CCropToolbar::cropPressed, this, &CPreview::pressCrop);
    connect(toolbar_, &CCropToolbar::cancelPressed, this, &CPreview::reject);

    std::string fileName;
    if (!pictures_.empty()) {
        fileName = std::filesystem::path(pictures_.front()).filename().string();
        // The largest the picture can be shown is the whole screen.
        const QScreen* screen = WindowPlacement::screenFor(WindowPlacement::ownerOf(*this));
        const QSize screenPixels =
            screen ? screen->geometry().size() * screen->devicePixelRatio() : QSize(4096, 4096);
        // Square, so an upright portrait is covered as well as a landscape.
        const int side = std::max(screenPixels.width(), screenPixels.height());
        const QSize decodeBox(side, side);
        if (view_->load(pictures_.front(), files_, decodeBox))
            toolbar_->setPictureSize(view_->model().pictureWidth(), view_->model().pictureHeight());
    }
    // The file name follows the caption directly, as the product always showed it.
    setWindowTitle(
        QString::fromStdString(settings::LoadLocalizedString(settings::strings::kCropCaption) + fileName));

    frameWatch_.setInterval(kFrameCheckMs);
    connect(&frameWatch_, &QTimer::timeout, this, &CPreview::correctForFrame);
    placeWindow();
    relayout();
}

// Defined here because the unique_ptr needs the complete Ui::CPreview, which the header only
// declares.
CPreview::~CPreview() = default;

QMargins CPreview::frameMargins() const {
    return WindowPlacement::frameMarginsOf(*this);
}

QScreen* CPreview::targetScreen() const {
    if (!options_.placementStored())
        return WindowPlacement::screenFor(WindowPlacement::ownerOf(*this));
    const QRect stored(options_.positionX, options_.positionY, std::max(1, options_.windowWidth),
                       std::max(1, options_.windowHeight));
    if (QScreen* s = QGuiApplication::screenAt(stored.center()))
        return s;
    return QGuiApplication::primaryScreen();
}

QRect CPreview::targetPlacement() const {
    const QScreen* screen = targetScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kStartingSize);
    if (!options_.placementStored()) {
        const QWidget* owner = WindowPlacement::ownerOf(*this);
        const QSize outer = kStartingSize.expandedTo(minimumSize()).grownBy(frameMargins());
        const QSize fitted = outer.boundedTo(available.size());
        return WindowPlacement::centred(fitted, owner ? owner->frameGeometry() : available, available);
    }
    QRect outer(options_.positionX, options_.positionY, options_.windowWidth, options_.windowHeight);
    if (outer.width() <= 0 || outer.height() <= 0)
        outer.setSize(kStartingSize);
    return fittedInto(outer, available);
}

void CPreview::applyPlacement(const QRect& outer) {
    placedMargins_ = frameMargins();
    const QSize client = outer.size().shrunkBy(placedMargins_);
    resize(client.expandedTo(minimumSize()));
    dialogs::FitToScreen::moveFrameTo(*this, outer.topLeft(), placedMargins_);
}

void CPreview::placeWindow() {
    // The native window exists from here on, so its frame is known where
    // the platform tells it before the window is shown; elsewhere the
    // frame is awaited once the window is mapped (correctForFrame).
    (void)winId();
    if (QScreen* s = targetScreen(); s && s != screen())
        setScreen(s);
    updateMinimumSize();
    target_ = targetPlacement();
    applyPlacement(target_);
    if (options_.placementStored() && options_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Window managers frame a window once it is mapped, and only then is
    // the frame's size known: as soon as it is, the client area is made
    // what the stored outer rectangle leaves.
    frameChecks_ = 0;
    frameWatch_.start();
}

void CPreview::correctForFrame() {
    if (++frameChecks_ >= kFrameChecks || !isVisible() || isMaximized()) {
        frameWatch_.stop();
        return;
    }
    const QWindow* handle = windowHandle();
    const QMargins m = handle ? handle->frameMargins() : QMargins();
    if (m.isNull())
        return; // not framed yet (or never: then the client area is the frame)
    if (m != placedMargins_) {
        updateMinimumSize();
        target_ = targetPlacement();
        applyPlacement(target_);
        relayout();
    } else if (dialogs::FitToScreen::frameOf(*this).topLeft() != target_.topLeft()) {
        dialogs::FitToScreen::moveFrameTo(*this, target_.topLeft(), m);
    } else {
        frameWatch_.stop();
    }
}

void CPreview::updateMinimumSize() {
    const QScreen* s = targetScreen();
    const QMargins m = frameMargins();
    const QSize available = s ? s->availableGeometry().size().shrunkBy(m) : QSize(kMinimumWidth, 600);
    const int width = std::min(kMinimumWidth, available.width());
    int height = toolbar_->sizeHint().height() + kToolbarBoxExtra + kMinimumFrameHeight;
    if (options_.showOptions)
        height += strip_->arrangeFor(width - 2 * kStripInset).height() + 2 * kStripInset;
    setMinimumSize(width, std::min(height, available.height()));
}

void CPreview::relayout() {
    const bool shown = options_.showOptions != 0;
    const int maxBox = width() - 2 * kStripInset;
    const QSize stripSize = strip_->arrangeFor(maxBox);
    const QSize toolbarHint = toolbar_->sizeHint();
    // Toolbar and strip share one box width, that of the wider: a strip of 700 and a toolbar of
    // 840 give 848.
    const int boxWidth = std::max(stripSize.width(), toolbarHint.width()) + 2 * kStripInset;
    const auto l = dialogs::CropWindowLayout::compute(
        width(), height(), {boxWidth, toolbarHint.height() + kToolbarBoxExtra},
        {boxWidth, stripSize.height() + 2 * kStripInset}, shown);
    const auto apply = [](QWidget* w, const dialogs::LayoutRect& r) {
        w->setGeometry(r.x, r.y, r.width, r.height);
    };
    apply(form_->pictureFrame, l.frame);
    apply(view_, l.view);
    apply(toolbar_, l.toolbar);
    if (shown)
        apply(strip_, l.strip);
    strip_->setVisible(shown);
}

void CPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    relayout();
}

void CPreview::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        options_.maximized = isMaximized() ? 1 : 0;
}

void CPreview::selectionChanged() {
    toolbar_->setCropEnabled(view_->model().canCrop());
}

void CPreview::rememberPlacement() {
    // A maximized window keeps the place it returns to when restored.
    const QRect outer =
        isMaximized() ? normalGeometry().marginsAdded(frameMargins()) : dialogs::FitToScreen::frameOf(*this);
    options_.positionX = outer.x();
    options_.positionY = outer.y();
    options_.windowWidth = outer.width();
    options_.windowHeight = outer.height();
    options_.maximized = isMaximized() ? 1 : 0;
}

void CPreview::pressCrop() {
    if (!view_->model().canCrop())
        return;
    // The toolbar's values must be in options_ before they are stored.
    toolbar_->readForCrop();
    rememberPlacement();
    // A store that fails is silent: the crop still runs with these values.
    options_.store();
    // Runs after the store, so whatever it changes in options_ reaches jobValues() but not the
    // saved settings.
    toolbar_->limitFixedSizeToPicture();
    accept();
}

dialogs::CropJobValues CPreview::jobValues() const {
    dialogs::CropJobValues v;
    const dialogs::CropViewModel& model = view_->model();
    v.pictures = pictures_;
    v.cropEnabled = model.canCrop() ? 1 : 0;
    v.cropSource = view_->picturePath();
    // The selection is made on the picture as displayed, which is what the
    // crop takes.
    const dialogs::ViewPoint corner = model.pictureCorner();
    v.cropX = corner.x;
    v.cropY = corner.y;
    v.cropWidth = options_.width;
    v.cropHeight = options_.height;
    v.cropAddSuffix = options_.output.addSuffix;
    v.jpegQuality = options_.output.jpegQuality;
    v.sameAsSource = options_.output.sameAsSource;
    v.customFolder = options_.output.destinationFolder();
    v.useTrash = options_.output.useTrash;
    v.keepFileTimes = options_.output.keepFileTimes;
    return v;
}
