#pragma once
// Which kind of display session the host's windows are in, and so how the
// menu can be shown where the pointer is.

#include <functional>
#include <string_view>

namespace hosts {

class DisplaySession {
public:
    enum class Kind {
        /// An X server of its own: the pointer's position is known and a
        /// popup menu grabs the pointer and keyboard.
        X11,
        /// An X client of a Wayland compositor: the X server knows the
        /// pointer only while it is over an X window, so its position is
        /// stale, and a popup's grab ends once a Wayland window has the focus.
        XWayland,
        /// A Wayland client: no client may learn the pointer's position nor
        /// open a popup without a surface of its own under it.
        Wayland,
        /// Anything else (offscreen): treated as X11.
        Other,
    };

    /// The environment lookup, getenv by default (tests give their own).
    using Environment = std::function<const char*(const char*)>;

    /// The session of a program on Qt's platform `platformName`.
    static Kind detect(std::string_view platformName, const Environment& environment);
    /// The session of this program (the application object must exist).
    static Kind current();
    /// Whether the menu is shown as a popup at the position the window
    /// system reports for the pointer; otherwise it is drawn inside a
    /// layer of its own over the screen (MenuLayer), which learns the
    /// position when the pointer enters it.
    static bool popupAtPointer(Kind kind);
};

} // namespace hosts
