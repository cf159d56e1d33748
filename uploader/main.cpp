// tessaport: uploads the pictures named on its command line to the photo
// service.

#include "uploader/CSkyloftApp.h"
#include "uploader/Config.h"
#include "uploader/TokenStore.h"
#include "uploader/dialogs/AppIcon.h"
#include "uploader/dialogs/QtFlowUi.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Only as the one argument: any other argument is a file to upload.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("Usage: tessaport FILE...   upload the pictures to the photo service");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tessaport (Lumetra Pro 2.5)");
        return 0;
    }
    // Taken before Qt sees the arguments, so a file named like one of Qt's
    // options is still a file.
    std::vector<std::string> paths(argv + 1, argv + argc);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("tessaport"));
    QApplication::setWindowIcon(tessaport::AppIcon::Icon());
    // There is no main window: the run ends with its last dialog.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        const tessaport::Config config = tessaport::Config::load();
        for (const auto& problem : config.problems())
            std::fprintf(stderr, "tessaport: %s\n", problem.c_str());
        tessaport::TokenStore store = tessaport::TokenStore::ForCurrentUser();
        tessaport::QtFlowUi ui;
        CSkyloftApp run(config, store, ui, platform::defaultProcessLauncher(), std::move(paths));
        run.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessaport: %s\n", error.what());
    }
    return 0;
}
