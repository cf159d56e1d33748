#pragma once
// The framed picture box of the upload window: the current thumbnail at its
// own size, or white when there is none.

#include <QFrame>
#include <QImage>

namespace tessaport {

class ThumbnailView : public QFrame {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);

    /// Replaces the thumbnail (a null image removes it) and repaints.
    void SetThumbnail(QImage thumbnail);
    const QImage& Thumbnail() const { return thumbnail_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage thumbnail_;
};

} // namespace tessaport
