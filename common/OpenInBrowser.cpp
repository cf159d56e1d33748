/*
 * Tries the browser commands one after another until the launcher reports that one started. An
 * empty command line, one without a program and a failed start all count as false in
 * startCommandLine, which sends control on to the next candidate.
 */
#include "common/OpenInBrowser.h"

#include "common/BrowserCommand.h"
#include "common/FindBrowser.h"

#include <cstdlib>
#include <string_view>

namespace {

bool startCommandLine(const std::string& commandLine, const std::string& address,
                      platform::ProcessLauncher& launcher) {
    if (commandLine.empty())
        return false;
    const auto command = common::BrowserCommand::FromCommandLine(commandLine, address);
    return command && launcher.start(command->program, command->args);
}

// $BROWSER holds browser commands separated by ':', tried in order.
bool startFromEnvironment(const std::string& address, platform::ProcessLauncher& launcher) {
    const char* value = std::getenv("BROWSER");
    if (!value)
        return false;
    std::string_view rest = value;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string entry(rest.substr(0, colon));
        // For "a:b %s" the first pass takes "a" and leaves "b %s"; the second finds no colon,
        // takes the whole rest and ends the loop.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (startCommandLine(entry, address, launcher))
            return true;
    }
    return false;
}

} // namespace

bool OpenInBrowser(const std::string& address, platform::ProcessLauncher& launcher) {
    if (startCommandLine(FindBrowserCommandLine(), address, launcher))
        return true;
    if (startCommandLine(FindBrowserFallbackCommandLine(), address, launcher))
        return true;
    if (startFromEnvironment(address, launcher))
        return true;
    // The address goes straight in as the argument, with no command line to split or placeholder
    // to fill.
    return launcher.start("xdg-open", {address});
}
