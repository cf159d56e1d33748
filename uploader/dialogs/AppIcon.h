#pragma once
// The artwork of tessaport, drawn in code: the program icon and the picture
// of the connection window.

#include <QIcon>
#include <QPixmap>

namespace tessaport {

class AppIcon {
public:
    /// The program icon in the usual sizes (16 to 64 pixels).
    static QIcon Icon();
    /// The picture of the connection window, `width` x `height` pixels.
    static QPixmap ConnectPicture(int width, int height);
};

} // namespace tessaport
