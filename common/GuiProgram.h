#pragma once
// The start and the end of a program with windows, the same for both
// programs: the application object made without Qt's abort when no display
// answers, the desktop entry its windows belong to, and an exit that a
// display connection's teardown cannot hold up.

#include <QApplication>
#include <memory>
#include <string>
#include <string_view>

namespace common {

class GuiProgram {
public:
    /// Makes the application object for the display the environment names.
    /// Where none answers (Qt would print its reasons and abort), writes
    /// `noDisplayLine` alone to stderr and ends the process with `exitCode`.
    /// Qt's start-up warnings are held back until the display answered.
    /// `desktopEntry` is the desktop entry's name without ".desktop", which
    /// the shell uses to show the windows' icon and name; `name` becomes the
    /// application name (the window class on X11).
    static std::unique_ptr<QApplication> start(int& argc, char** argv, const std::string& name,
                                               const std::string& desktopEntry,
                                               const std::string& noDisplayLine, int exitCode);

    /// Ends the program with `code` once everything it had to write is
    /// written: flushes the standard streams, closes the windows and ends
    /// the process. Qt 6.4's Wayland teardown can wait forever for its event
    /// thread, so on Wayland the application object is not destroyed; the
    /// process ends without it. Elsewhere the object goes normally and the
    /// code is returned for main to return.
    static int finish(std::unique_ptr<QApplication> app, int code);

    /// Whether the platform `platformName` (as QGuiApplication names it)
    /// ends without the application object's teardown.
    static bool endsWithoutTeardown(std::string_view platformName);

    /// The display variables that are set, as "DISPLAY=:1, WAYLAND_DISPLAY=wayland-0"
    /// (empty when none is), for messages about a display that does not answer.
    static std::string displayVariables();
};

} // namespace common
