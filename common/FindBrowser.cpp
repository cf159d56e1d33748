/*
 * Reads the web browser's command line from the ClassesRoot hive and cuts the program out of it.
 * FindBrowser and FindBrowserFallback pass the looked-up text through BrowserProgramOf, and a
 * failed lookup travels along as an empty string.
 */
#include "common/FindBrowser.h"

#include "common/BrowserCommand.h"
#include "platform/registry/RegistryKey.h"

namespace {

// The default value of a ClassesRoot key, or empty.
std::string defaultValueOf(const std::string& path) {
    const auto key = platform::RegistryKey::openForReading(platform::Hive::ClassesRoot, path);
    if (!key)
        return {};
    return key->readText("", kMaxBrowserCommand + 1);
}

} // namespace

std::string FindBrowserCommandLine() {
    const auto shell = platform::RegistryKey::openForReading(platform::Hive::ClassesRoot, "HTTP\\shell");
    if (!shell)
        return {};
    const std::string verb = shell->readText("", kMaxBrowserCommand + 1);
    if (verb.empty())
        return {};
    // A default verb of "open" leads to the same key that the fallback reads.
    return defaultValueOf("HTTP\\shell\\" + verb + "\\command");
}

std::string FindBrowserFallbackCommandLine() {
    return defaultValueOf("HTTP\\shell\\open\\command");
}

std::string BrowserProgramOf(const std::string& commandLine) {
    const auto words = common::BrowserCommand::Split(commandLine);
    // front() on an empty vector is undefined, so a blank command line is answered here.
    return words.empty() ? std::string() : words.front();
}

std::string FindBrowser() {
    return BrowserProgramOf(FindBrowserCommandLine());
}

std::string FindBrowserFallback() {
    return BrowserProgramOf(FindBrowserFallbackCommandLine());
}
