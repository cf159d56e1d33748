#pragma once
// Carries the upload worker's calls to the upload window as queued signals,
// so that widgets are touched only on the user-interface thread.

#include "uploader/UploadWindowPort.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace tessaport {

class UploadBridge final : public QObject, public UploadWindowPort {
    Q_OBJECT
public:
    explicit UploadBridge(QObject* parent = nullptr) : QObject(parent) {}

    // Called on the worker thread; each emits one signal.
    void SetRange(int lower, int upper) override { emit RangeChanged(lower, upper); }
    void SetPosition(int position) override { emit PositionChanged(position); }
    void SetCompletedText(const std::string& text) override {
        emit CompletedTextChanged(QString::fromStdString(text));
    }
    void SetUploadingText(const std::string& text) override {
        emit UploadingTextChanged(QString::fromStdString(text));
    }
    /// Copies the pixels into a QImage of its own before it leaves the worker.
    void SetThumbnail(std::optional<imaging::Image> thumbnail) override;
    void CloseWindow(bool ok) override { emit CloseRequested(ok); }

signals:
    void RangeChanged(int lower, int upper);
    void PositionChanged(int position);
    void CompletedTextChanged(const QString& text);
    void UploadingTextChanged(const QString& text);
    void ThumbnailChanged(const QImage& thumbnail);
    void CloseRequested(bool ok);
};

} // namespace tessaport
