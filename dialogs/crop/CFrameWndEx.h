#pragma once
// The picture area of the crop window: the picture fitted and centred on
// white, the crop selection with the rest of the picture darkened, its
// handles and a dashed outline, and the mouse handling of the three crop
// styles (CropViewModel decides; this widget forwards and paints).
//
// The picture is decoded once, a JPEG at the smallest reduced scale that
// still covers the screen; the geometry uses the picture's full size, so
// every size and corner is in full-size picture pixels.

#include "dialogs/crop/CropViewModel.h"
#include "imaging/Image.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>

namespace engine {
class CFileManager;
}

class CFrameWndEx : public QWidget {
    Q_OBJECT
public:
    /// `toolbar` answers the style, ratio and fixed-size questions; it
    /// must outlive the view.
    explicit CFrameWndEx(const dialogs::CropToolbarQuery& toolbar, QWidget* parent = nullptr);
    ~CFrameWndEx() override;

    /// Reads the picture at `path` (a failure shows the reader's message
    /// through `files` and leaves the view empty). `decodeBox` is the
    /// largest size in device pixels the picture will ever be shown at.
    bool load(const std::string& path, engine::CFileManager& files, QSize decodeBox);
    /// Removes the selection (the style changed) and repaints.
    void clearSelection();

    /// The geometry, in the picture's pixels as shown (upright).
    const dialogs::CropViewModel& model() const { return model_; }
    /// The EXIF orientation the picture is shown with (1 when it has none).
    int orientation() const { return orientation_; }
    /// The picture's size as stored in the file.
    int storedWidth() const { return storedWidth_; }
    int storedHeight() const { return storedHeight_; }
    const std::string& picturePath() const { return path_; }
    /// The pixels as decoded and turned upright (smaller than the picture
    /// for a reduced JPEG).
    const imaging::Image& decoded() const { return decoded_; }
    /// The fitted picture on white, at the screen's pixel density.
    const QImage& viewImage() const { return viewImage_; }

signals:
    /// The selection's size changed to `size` (picture pixels); the window
    /// shows it in the W and H boxes.
    void sizeChanged(dialogs::CropSize size);
    /// A gesture ended or the selection was cleared.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Fits the picture to the current size and rebuilds the view images.
    void refit();
    void rebuildImages();
    /// A fast stand-in for rebuildImages() while the size keeps changing.
    void quickImages();
    void updateCursor(dialogs::ViewPoint p);
    void report(const std::optional<dialogs::CropSize>& size);

    dialogs::CropViewModel model_;
    std::string path_;
    imaging::Image decoded_; ///< upright
    int orientation_ = 1;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    QImage viewImage_;     ///< the fitted picture on white
    QImage darkImage_;     ///< the same, darkened, for outside the selection
    qreal builtRatio_ = 0; ///< device pixel ratio the images were built for
    QTimer refineTimer_;
};
