/*
 * Holds one process-wide pointer to the interface in use and supplies the console version it
 * starts with. ScopedUserInterface swaps that pointer and later puts the old one back, so nested
 * scopes have to end in reverse order of creation. The console version prints a message to stderr
 * and answers at once without waiting for input, while folders and links both go to xdg-open.
 */
#include "platform/ui/UserInterface.h"

#include "platform/ui/ConsoleUserInterface.h"

#include <cstdio>

namespace platform {

namespace {

// Returns the pointer by reference, so one function serves both reading and replacing it. The
// static locals are built on first call, which makes it usable from other static initialisers.
UserInterface*& slot() {
    static ConsoleUserInterface console;
    static UserInterface* current = &console;
    return current;
}

} // namespace

UserInterface& currentUserInterface() { return *slot(); }

ScopedUserInterface::ScopedUserInterface(UserInterface& ui) : previous_(slot()) { slot() = &ui; }

ScopedUserInterface::~ScopedUserInterface() { slot() = previous_; }

Answer ConsoleUserInterface::showMessage(const std::string& text, const std::string& caption,
                                         MessageButtons buttons, MessageIcon) {
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The answer depends on the buttons alone: the affirmative one where it lets the caller go on,
    // so YesNoCancel gives Yes.
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return Answer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return Answer::Yes;
    case MessageButtons::RetryCancel:
        // Nobody can fix the cause in between, so retrying would loop.
        return Answer::Cancel;
    }
    return Answer::Ok;
}

bool ConsoleUserInterface::openFolder(const std::string& folder) { return openWithDesktop(launcher_, folder); }

bool ConsoleUserInterface::openLink(const std::string& url) { return openWithDesktop(launcher_, url); }

bool openWithDesktop(ProcessLauncher& launcher, const std::string& target) {
    if (target.empty())
        return false;
    // A target starting with "-" would be taken as an option by xdg-open.
    const std::string arg = target.front() == '-' ? "./" + target : target;
    return launcher.start("xdg-open", {arg});
}

} // namespace platform
