// quorvix: plays the file manager's part for libquorvix.so. It takes the
// selected files, builds the "Lumetra Pro" menu and runs the chosen command.

#include "common/GuiProgram.h"
#include "extension/CResizeShellExt.h"
#include "extension/CommandDispatcher.h"
#include "extension/ModuleEntryPoints.h"
#include "hosts/quorvix/DisplaySession.h"
#include "hosts/quorvix/HelpLocation.h"
#include "hosts/quorvix/HostCommandLine.h"
#include "hosts/quorvix/MenuLayer.h"
#include "hosts/quorvix/NoPictureMessage.h"
#include "hosts/quorvix/PopupMenu.h"
#include "hosts/quorvix/RegisterCommand.h"
#include "hosts/quorvix/ShellSession.h"
#include "platform/ui/QtUserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosts::HostCommandLine;
using hosts::ShellSession;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Also the upper bound of the commands that need pictures; see runInvoke.
constexpr std::uint32_t kUploadOffset = 9;
constexpr std::uint32_t kHelpOffset = 12;

void complain(const std::string& text) {
    std::fprintf(stderr, "quorvix: %s\n", text.c_str());
}

int usageError(const std::string& text) {
    complain(text);
    std::fputs("Try 'quorvix --help'.\n", stderr);
    return kExitUsage;
}

// None of `files` is a picture: said on stderr, and in a message box when
// the command came from a file manager's menu (there is no terminal then).
int noPicture(const std::vector<std::string>& files, bool windows) {
    complain("none of the files is a picture Lumetra Pro can open");
    if (windows && !files.empty()) {
        platform::QtUserInterface ui;
        hosts::NoPictureMessage::show(ui, files);
    }
    return kExitFailed;
}

// Checks only that one of the variables is set, not that a display answers. It is asked before a
// QApplication is built, because Qt aborts the process when it finds no usable platform, and that
// cannot be caught as an exception.
bool haveDisplay() {
    return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::string text(settings::strings::StringId id) {
    return settings::LoadLocalizedString(id);
}

// The application object, or the process ends with one line saying that
// the display named in the environment does not answer.
std::unique_ptr<QApplication> startWindows(int& argc, char** argv, settings::strings::StringId purpose) {
    const std::string line =
        "quorvix: " + settings::formatMessage(text(settings::strings::kHostDisplayUnreachable),
                                              {text(purpose), common::GuiProgram::displayVariables()});
    return common::GuiProgram::start(argc, argv, "quorvix", "lumetra-pro", line, kExitFailed);
}

// Creates the menu object and hands it the files; false when the program
// should stop with `exitCode`.
bool startSession(ShellSession& session, const std::vector<std::string>& files, bool& anyPicture,
                  int& exitCode) {
    std::string error;
    if (!session.create(error)) {
        complain(error);
        exitCode = kExitFailed;
        return false;
    }
    anyPicture = false;
    // Without files the session is still usable, with `anyPicture` false; `invoke` needs this for
    // About and Help.
    if (files.empty())
        return true;
    const platform::HRESULT hr = session.initialize(files);
    if (platform::FAILED(hr)) {
        complain("the files could not be handed to the menu object");
        exitCode = kExitFailed;
        return false;
    }
    // S_FALSE is a success code, so it passes the check above, yet it means that no file was a
    // picture. Only S_OK sets the flag.
    anyPicture = hr == platform::S_OK;
    return true;
}

// Prints to stdout and creates no QApplication, so it also works without a display.
int runMenu(const HostCommandLine& line) {
    ShellSession session;
    bool anyPicture = false;
    int exitCode = kExitOk;
    if (!startSession(session, line.files, anyPicture, exitCode))
        return exitCode;
    platform::Menu root;
    // The menu is queried only if there is a picture. The result is a count on success and
    // negative on failure, so <= 0 covers both an error and an empty answer.
    if (!anyPicture || session.queryMenu(root) <= 0) {
        complain("none of the files is a picture Lumetra Pro can open");
        return kExitFailed;
    }
    const platform::Menu* submenu = ShellSession::findSubmenu(root, extension::CResizeShellExt::kEntryText);
    if (!submenu)
        return kExitFailed;
    std::fputs(ShellSession::listing(*submenu, extension::CResizeShellExt::kEntryText).c_str(), stdout);
    return kExitOk;
}

// Shows the menu for the files and runs the chosen command; the exit status.
int showMenu(const HostCommandLine& line) {
    ShellSession session;
    bool anyPicture = false;
    int exitCode = kExitOk;
    if (!startSession(session, line.files, anyPicture, exitCode))
        return exitCode;
    platform::Menu root;
    if (!anyPicture || session.queryMenu(root) <= 0)
        return noPicture(line.files, true);
    const platform::MenuItem* entry = ShellSession::findEntry(root, extension::CResizeShellExt::kEntryText);
    if (!entry)
        return kExitFailed;
    // The submenu is shown at once; its header names it, as the entry would.
    std::unique_ptr<QMenu> menu = hosts::PopupMenu::build(*entry->submenu);
    hosts::PopupMenu::addHeader(*menu, *entry);
    std::optional<std::uint32_t> chosen;
    if (hosts::DisplaySession::popupAtPointer(hosts::DisplaySession::current())) {
        chosen = hosts::PopupMenu::exec(*menu, QCursor::pos());
        menu.reset();
    } else {
        hosts::MenuLayer layer(std::move(menu),
                               QString::fromStdString(platform::Menu::displayText(entry->text)));
        chosen = layer.exec();
    }
    if (!chosen)
        return kExitOk;
    const std::uint32_t offset = *chosen - ShellSession::kFirstId;
    hosts::HelpLocation::beforeCommand(offset);
    session.invoke(offset);
    return kExitOk;
}

int runPopup(int argc, char** argv, const HostCommandLine& line) {
    if (!haveDisplay()) {
        complain(text(settings::strings::kHostNoDisplayForMenu));
        return kExitFailed;
    }
    auto app = startWindows(argc, argv, settings::strings::kHostNoDisplayForMenu);
    const int code = showMenu(line);
    return common::GuiProgram::finish(std::move(app), code);
}

// Runs the command of `line` in the menu object; the exit status. `windows`
// tells whether a message box can be shown.
int invoke(const HostCommandLine& line, bool windows) {
    ShellSession session;
    bool anyPicture = false;
    int exitCode = kExitOk;
    if (!startSession(session, line.files, anyPicture, exitCode))
        return exitCode;
    // The picture commands and the upload work on pictures; About and Help
    // run without.
    const bool needsPictures = line.offset <= kUploadOffset;
    if (needsPictures && !anyPicture)
        return noPicture(line.files, windows);
    hosts::HelpLocation::beforeCommand(line.offset);
    if (session.invoke(line.offset) == platform::E_INVALIDARG)
        return usageError(std::to_string(line.offset) + " is not a command of the menu");
    return kExitOk;
}

int runInvoke(int argc, char** argv, const HostCommandLine& line) {
    if (!extension::CommandDispatcher::isCommand(line.offset))
        return usageError(std::to_string(line.offset) + " is not a command of the menu");
    const bool windowless = line.offset == kUploadOffset || line.offset == kHelpOffset;
    if (!windowless && !haveDisplay()) {
        complain(text(settings::strings::kHostNoDisplayForWindows));
        return kExitFailed;
    }
    std::unique_ptr<QApplication> app;
    if (haveDisplay())
        app = startWindows(argc, argv, settings::strings::kHostNoDisplayForWindows);
    const int code = invoke(line, app != nullptr);
    return common::GuiProgram::finish(std::move(app), code);
}

// The pointers borrow from `line.batchArgs`, which is neither changed nor destroyed during the
// call. The array has no closing null pointer, so its length is passed along. The batch code's
// result becomes the exit status.
int runBatch(const HostCommandLine& line) {
    std::vector<const char*> args;
    args.reserve(line.batchArgs.size());
    for (const std::string& arg : line.batchArgs)
        args.push_back(arg.c_str());
    return QuorvixRunBatch(static_cast<int>(args.size()), args.data());
}

int run(int argc, char** argv) {
    const HostCommandLine line = HostCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.mode) {
    case HostCommandLine::Mode::Help:
        std::fputs(HostCommandLine::usage().c_str(), stdout);
        return kExitOk;
    case HostCommandLine::Mode::Version:
        std::puts("quorvix (Lumetra Pro) " LUMETRA_VERSION);
        return kExitOk;
    case HostCommandLine::Mode::UsageError:
        return usageError(line.error);
    case HostCommandLine::Mode::Menu:
        return runMenu(line);
    case HostCommandLine::Mode::Invoke:
        return runInvoke(argc, argv, line);
    case HostCommandLine::Mode::Batch:
        return runBatch(line);
    case HostCommandLine::Mode::Popup:
        return runPopup(argc, argv, line);
    case HostCommandLine::Mode::Register:
    case HostCommandLine::Mode::Unregister:
        return hosts::RegisterCommand::run(
            hosts::RegisterCommand::request(line.mode == HostCommandLine::Mode::Unregister, line.scope,
                                            line.movedFrom),
            std::cerr);
    }
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    // Picture buffers get mappings of their own that go back to the system
    // when freed. glibc's threshold otherwise grows with the largest buffer
    // freed, and the per-thread heaps of the batch's workers kept freed
    // pictures, so the peak grew with the batch.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing that threshold fixes the trim threshold at 128 KB too, which
    // gave back and faulted in again the buffers of every small picture.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        complain(e.what());
        return kExitFailed;
    }
}
