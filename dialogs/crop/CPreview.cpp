#include "dialogs/crop/CPreview.h"

#include "dialogs/crop/CCropToolbar.h"
#include "dialogs/crop/CFileOptions.h"
#include "dialogs/crop/CFrameWndEx.h"
#include "dialogs/crop/CropWindowLayout.h"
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

QScreen* screenFor(const QWidget* widget, QPoint near) {
    if (QScreen* s = QGuiApplication::screenAt(near))
        return s;
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}

// `outer` moved and shrunk as little as needed to lie inside `screen`.
QRect fittedInto(QRect outer, const QRect& screen) {
    outer.setWidth(std::min(outer.width(), screen.width()));
    outer.setHeight(std::min(outer.height(), screen.height()));
    outer.moveLeft(std::clamp(outer.left(), screen.left(), screen.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), screen.top(), screen.bottom() + 1 - outer.height()));
    return outer;
}

} // namespace

CPreview::CPreview(const std::vector<std::string>& pictures, platform::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CPreview>()), ui_(ui), files_(ui) {
    form_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    if (!pictures.empty())
        pictures_.push_back(pictures.front());

    firstRun_ = !options_.load();
    toolbar_ = new CCropToolbar(options_, ui_, this);
    strip_ = new CFileOptions(options_.output, ui_, this);
    view_ = new CFrameWndEx(*toolbar_, this);
    toolbar_->setCropEnabled(false);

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
        const QScreen* screen = screenFor(parent, parent ? parent->geometry().center() : QPoint());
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

    placeWindow();
    relayout();
}

CPreview::~CPreview() = default;

QMargins CPreview::frameMargins() const {
    const QWindow* handle = windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QRect CPreview::targetPlacement() const {
    if (!options_.placementStored()) {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect ownerRect = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
        const QScreen* screen = screenFor(this, ownerRect.isNull() ? QPoint() : ownerRect.center());
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kStartingSize);
        const QMargins m = frameMargins();
        QRect outer(QPoint(0, 0), kStartingSize.expandedTo(minimumSize()).grownBy(m));
        outer.moveCenter(ownerRect.isNull() ? available.center() : ownerRect.center());
        return fittedInto(outer, available);
    }
    QRect outer(options_.positionX, options_.positionY, options_.windowWidth, options_.windowHeight);
    if (outer.width() <= 0 || outer.height() <= 0)
        outer.setSize(kStartingSize);
    if (const QScreen* screen = screenFor(this, outer.center()))
        outer = fittedInto(outer, screen->availableGeometry());
    return outer;
}

void CPreview::applyPlacement(const QRect& outer) {
    placedMargins_ = frameMargins();
    const QSize client(outer.width() - placedMargins_.left() - placedMargins_.right(),
                       outer.height() - placedMargins_.top() - placedMargins_.bottom());
    resize(client.expandedTo(minimumSize()));
    // A window's position is that of its frame.
    move(outer.topLeft());
}

void CPreview::placeWindow() {
    // The native window exists from here on, so its frame is known where
    // the platform tells it before the window is shown.
    (void)winId();
    updateMinimumSize();
    applyPlacement(targetPlacement());
    if (options_.placementStored() && options_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Window managers tell the frame's size only once the window is mapped.
    QTimer::singleShot(0, this, &CPreview::correctForFrame);
}

void CPreview::correctForFrame() {
    if (isMaximized() || frameMargins() == placedMargins_)
        return;
    updateMinimumSize();
    applyPlacement(targetPlacement());
    relayout();
}

void CPreview::updateMinimumSize() {
    const QScreen* s = screen();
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
    const QRect outer = isMaximized() ? normalGeometry().marginsAdded(frameMargins()) : frameGeometry();
    options_.positionX = outer.x();
    options_.positionY = outer.y();
    options_.windowWidth = outer.width();
    options_.windowHeight = outer.height();
    options_.maximized = isMaximized() ? 1 : 0;
}

void CPreview::pressCrop() {
    if (!view_->model().canCrop())
        return;
    toolbar_->readForCrop();
    rememberPlacement();
    // A store that fails is silent: the crop still runs with these values.
    options_.store();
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
