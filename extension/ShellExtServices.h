#pragma once
// Everything the menu object reaches outside itself: the user, program
// starts, the browser, the operations' dialogs and batches, the picture
// recogniser and the folder the library was loaded from. Tests pass doubles.

#include <functional>
#include <string>

namespace platform {
class ProcessLauncher;
class UserInterface;
} // namespace platform

namespace extension {

class OperationRunner;

/// Opens an address or local file in the web browser; false when nothing started.
using BrowserLauncher = std::function<bool(const std::string& address)>;
/// The picture format code of a file by its content, 0 when not a picture.
using PictureDetector = std::function<int(const std::string& path)>;

struct ShellExtServices {
    platform::UserInterface* ui = nullptr;
    platform::ProcessLauncher* launcher = nullptr;
    BrowserLauncher browser;
    OperationRunner* operations = nullptr;
    PictureDetector detectFormat;
    /// Shows the About dialog modally.
    std::function<void()> about;
    /// Folder of the library file, with a trailing "/".
    std::string moduleFolder;
    /// For automation calls from programs that may have no windows of their
    /// own yet: fills the services of one call, making windows possible
    /// first; false when none can be shown. Unset: these services serve.
    std::function<bool(ShellExtServices&)> automationServices;

    /// The services of objects made by the class factory: Qt windows when a
    /// QApplication exists at the time of the call, else the console.
    static ShellExtServices defaults();
    /// The browser launch both programs share (the registered browser, then
    /// $BROWSER, then xdg-open), starting programs through `launcher`, which
    /// must outlive the result.
    static BrowserLauncher webBrowser(platform::ProcessLauncher& launcher);
};

} // namespace extension
