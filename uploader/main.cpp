// tessaport: uploads the pictures named on its command line to the photo
// service.

#include "common/GuiProgram.h"
#include "uploader/ApiCredentials.h"
#include "uploader/CSkyloftApp.h"
#include "uploader/Config.h"
#include "uploader/CredentialsCommand.h"
#include "uploader/TokenStore.h"
#include "uploader/dialogs/AppIcon.h"
#include "uploader/dialogs/QtFlowUi.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: tessaport FILE...              upload the pictures to the photo service\n"
    "       tessaport --set-credentials    keep the installation's API key and secret\n"
    "                                      (read from standard input: key, then secret)\n"
    "       tessaport --forget-credentials delete the kept API key and secret\n"
    "       tessaport --help | --version\n";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool haveDisplay() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

constexpr const char* kNoDisplay =
    "tessaport: no display can be reached to show the upload windows (is DISPLAY or WAYLAND_DISPLAY set?)";

} // namespace

int main(int argc, char** argv) {
    // Only as the one argument: any other argument is a file to upload.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tessaport (Lumetra Pro) " LUMETRA_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--set-credentials") == 0) {
        tessaport::TokenStore store = tessaport::TokenStore::ApiCredentialsOfCurrentUser();
        return tessaport::CredentialsCommand::Set(stdin, stderr, stderr, store);
    }
    if (argc == 2 && std::strcmp(argv[1], "--forget-credentials") == 0) {
        tessaport::TokenStore store = tessaport::TokenStore::ApiCredentialsOfCurrentUser();
        return tessaport::CredentialsCommand::Forget(stderr, store);
    }
    if (!haveDisplay()) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        return 0;
    }
    // Taken before Qt sees the arguments, so a file named like one of Qt's
    // options is still a file.
    std::vector<std::string> paths(argv + 1, argv + argc);
    int qtArgc = 1;
    // The exit code is 0 whatever happened, a display that does not answer
    // included.
    auto app = common::GuiProgram::start(qtArgc, argv, "tessaport", "lumetra-pro-tessaport", kNoDisplay, 0);
    QApplication::setWindowIcon(tessaport::AppIcon::Icon());
    // There is no main window: the run ends with its last dialog.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        tessaport::TokenStore credentialStore = tessaport::TokenStore::ApiCredentialsOfCurrentUser();
        std::optional<tessaport::ApiCredentials> stored;
        if (const auto text = credentialStore.Load())
            stored = tessaport::ApiCredentials::Parse(*text);
        const tessaport::Config config = tessaport::Config::load(stored);
        for (const auto& problem : config.problems())
            std::fprintf(stderr, "tessaport: %s\n", problem.c_str());
        tessaport::TokenStore store = tessaport::TokenStore::ForCurrentUser();
        tessaport::QtFlowUi ui;
        CSkyloftApp run(config, store, ui, platform::defaultProcessLauncher(), std::move(paths));
        run.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessaport: %s\n", error.what());
    }
    return common::GuiProgram::finish(std::move(app), 0);
}
