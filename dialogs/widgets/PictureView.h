#pragma once
// A view that shows a picture made for it pixel for pixel: the picture is
// given in device pixels (the view's size times the screen's scale), so
// nothing is scaled on the way to the screen. Tells its owner when it is
// double-clicked and when its size changes, so the owner can make a
// picture of the new size.

#include "imaging/Image.h"
#include "imaging/resample/FitSize.h"

#include <QFrame>
#include <QImage>

namespace dialogs {

/// A QImage copy of a 24-bit picture.
QImage toQImage(const imaging::Image& image);

class PictureView : public QFrame {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    /// The size of the pictures to give setPicture, in device pixels.
    imaging::Size deviceBox() const;
    /// Shows `picture` at the top-left of the view (nothing for an empty one).
    void setPicture(const imaging::Image& picture);
    /// Room for a photograph of a useful size; layouts may give less.
    QSize sizeHint() const override { return {320, 220}; }

    /// The picture shown, in device pixels.
    const QImage& picture() const { return picture_; }

signals:
    void doubleClicked();
    void boxChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

} // namespace dialogs
