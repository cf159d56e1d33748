/*
 * Converts the worker's picture into a QImage and emits it; a missing, empty or non-24-bit picture
 * goes out as a null image.
 */
#include "uploader/dialogs/UploadBridge.h"

#include <cstring>

namespace tessaport {

void UploadBridge::SetThumbnail(std::optional<imaging::Image> thumbnail) {
    if (!thumbnail || thumbnail->empty() || thumbnail->bitsPerPixel != 24) {
        emit ThumbnailChanged(QImage());
        return;
    }
    QImage image(thumbnail->width, thumbnail->height, QImage::Format_RGB888);
    if (image.isNull()) {
        emit ThumbnailChanged(QImage());
        return;
    }
    // Copied row by row because QImage pads its lines to four bytes: at width 50, 150 bytes go
    // into a 152-byte line.
    const auto rowBytes = static_cast<std::size_t>(thumbnail->width) * 3;
    for (int y = 0; y < thumbnail->height; ++y)
        std::memcpy(image.scanLine(y), thumbnail->row(y), rowBytes);
    // The only reference leaves with the signal: the worker keeps none.
    emit ThumbnailChanged(std::move(image));
}

} // namespace tessaport
