#include "extension/ShellExtServices.h"

#include "common/OpenInBrowser.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "extension/CAbout.h"
#include "extension/ModuleLocation.h"
#include "extension/PictureProbe.h"
#include "extension/QtOperationRunner.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UserInterface.h"

#include <QApplication>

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

void showAbout(platform::UserInterface& ui, const BrowserLauncher& browser) {
    if (!haveWindows()) {
        ui.showMessage(CAbout::versionLine(), "Lumetra Pro");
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
    s.detectFormat = &PictureProbe::detectFormat;
    s.moduleFolder = ModuleLocation::folder();
    BrowserLauncher browser = s.browser;
    s.about = [ui, browser] { showAbout(*ui, browser); };
    return s;
}

BrowserLauncher ShellExtServices::webBrowser(platform::ProcessLauncher& launcher) {
    return [&launcher](const std::string& address) { return OpenInBrowser(address, launcher); };
}

} // namespace extension
