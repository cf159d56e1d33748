#include "extension/MenuBitmaps.h"

#include <QImage>
#include <QString>
#include <cstring>

namespace extension {

const std::array<const char*, 10> MenuBitmaps::kNames = {"lumetra", "rotate",  "resize", "caption", "effects",
                                                         "rename",  "convert", "crop",   "upload",  "strip"};

std::shared_ptr<const platform::MenuBitmap> MenuBitmaps::loadOne(const char* name) {
    const QImage read(QStringLiteral(":/lumetra/menu/%1.png").arg(QString::fromLatin1(name)));
    if (read.isNull() || read.width() != kSize || read.height() != kSize)
        return nullptr;
    const QImage image = read.convertToFormat(QImage::Format_RGBA8888);
    auto bitmap = std::make_shared<platform::MenuBitmap>();
    bitmap->width = kSize;
    bitmap->height = kSize;
    bitmap->rgba.resize(static_cast<std::size_t>(kSize) * kSize * 4);
    // Copied row by row because QImage may pad its scan lines while the target has no gaps: row 2
    // starts at byte 2 * 14 * 4 = 112.
    for (int y = 0; y < kSize; ++y)
        std::memcpy(bitmap->rgba.data() + static_cast<std::size_t>(y) * kSize * 4, image.constScanLine(y),
                    static_cast<std::size_t>(kSize) * 4);
    return bitmap;
}

std::array<std::shared_ptr<const platform::MenuBitmap>, 10> MenuBitmaps::load() {
    std::array<std::shared_ptr<const platform::MenuBitmap>, 10> bitmaps;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        bitmaps[i] = loadOne(kNames[i]);
    return bitmaps;
}

} // namespace extension
