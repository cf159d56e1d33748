#include "hosts/quorvix/DisplaySession.h"

#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace hosts {

namespace {

bool isSet(const DisplaySession::Environment& environment, const char* name) {
    const char* value = environment(name);
    return value && *value;
}

} // namespace

DisplaySession::Kind DisplaySession::detect(std::string_view platformName, const Environment& environment) {
    if (platformName.substr(0, 7) == "wayland")
        return Kind::Wayland;
    if (platformName != "xcb")
        return Kind::Other;
    // The compositor hands its socket to every program of the session, and
    // the session manager names the session's kind.
    const char* sessionType = environment("XDG_SESSION_TYPE");
    if (isSet(environment, "WAYLAND_DISPLAY") || (sessionType && std::string_view(sessionType) == "wayland"))
        return Kind::XWayland;
    return Kind::X11;
}

DisplaySession::Kind DisplaySession::current() {
    return detect(QGuiApplication::platformName().toStdString(),
                  [](const char* name) { return std::getenv(name); });
}

bool DisplaySession::popupAtPointer(Kind kind) {
    return kind == Kind::X11 || kind == Kind::Other;
}

} // namespace hosts
