#include "extension/ShellExtServices.h"

#include "common/OpenInBrowser.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "extension/CAbout.h"
#include "extension/ModuleLocation.h"
#include "extension/QtOperationRunner.h"
#include "imaging/io/FileProbe.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"

#include <QApplication>
#include <cstdlib>

namespace extension {

namespace {

bool haveWindows() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

struct Desktop {
    platform::QtUserInterface ui;
    QtOperationRunner runner{ui};
};

struct Console {
    platform::UserInterface& ui = platform::currentUserInterface();
    QtOperationRunner runner{ui};
};

// An automation client need not be a Qt program: the first call that shows
// a dialog makes the application object, when there is a display for it.
bool ensureWindows() {
    if (haveWindows())
        return true;
    if (QCoreApplication::instance())
        return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        return false;
    static int argc = 1;
    static char name[] = "quorvix";
    static char* argv[] = {name, nullptr};
    // Kept until the process ends: the client may call again, and tearing
    // it down in the client's exit would race the client's own teardown.
    static QApplication* app = new QApplication(argc, argv);
    return app != nullptr;
}

void showAbout(platform::UserInterface& ui, const BrowserLauncher& browser) {
    if (!haveWindows()) {
        ui.showMessage(CAbout::versionLine(),
                       settings::LoadLocalizedString(settings::strings::kMessageCaption));
        return;
    }
    CAbout about(ui, browser, QApplication::activeWindow());
    about.exec();
}

} // namespace

ShellExtServices ShellExtServices::defaults() {
    // Qt windows need a QApplication; a host without one gets the console.
    ShellExtServices s;
    if (haveWindows()) {
        // Message boxes and pickers carry the program's icon too, unless
        // the host has an icon of its own.
        if (QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(dialogs::programIcon());
        static Desktop desktop;
        s.ui = &desktop.ui;
        s.operations = &desktop.runner;
    } else {
        static Console console;
        s.ui = &console.ui;
        s.operations = &console.runner;
    }
    s.launcher = &platform::defaultProcessLauncher();
    platform::UserInterface* ui = s.ui;
    s.browser = webBrowser(*s.launcher);
    s.detectFormat = &imaging::FileProbe::detectFormat;
    s.moduleFolder = ModuleLocation::folder();
    BrowserLauncher browser = s.browser;
    s.about = [ui, browser] { showAbout(*ui, browser); };
    s.automationServices = [](ShellExtServices& call) {
        if (!ensureWindows())
            return false;
        call = defaults();
        return true;
    };
    return s;
}

BrowserLauncher ShellExtServices::webBrowser(platform::ProcessLauncher& launcher) {
    return [&launcher](const std::string& address) { return OpenInBrowser(address, launcher); };
}

} // namespace extension
