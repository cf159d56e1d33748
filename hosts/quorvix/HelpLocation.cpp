/*
 * Works out the installation's data folder from the running program's place and stores it in the
 * settings. Failures travel as empty strings from programFolder() through appFolder() to record(),
 * which refuses them.
 */
#include "hosts/quorvix/HelpLocation.h"

#include "extension/CommandDispatcher.h"
#include "settings/CMyRegistry.h"

#include <filesystem>
#include <system_error>

namespace hosts {

std::string HelpLocation::programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

std::string HelpLocation::appFolder(const std::string& programFolder) {
    if (programFolder.empty())
        return {};
    std::error_code ec;
    // Canonical, so the stored path does not depend on how the program was started.
    const auto folder = std::filesystem::weakly_canonical(
        std::filesystem::path(programFolder) / ".." / "share" / "lumetra-pro", ec);
    if (ec || !std::filesystem::is_regular_file(folder / "Help" / "index.html", ec))
        return {};
    return folder.string();
}

bool HelpLocation::record(const std::string& folder) {
    // A path as long as the capacity is refused too, not cut short.
    if (folder.empty() || folder.size() >= settings::CMyRegistry::kPathCapacity)
        return false;
    {
        // The inner block destroys the reader before the writer is opened; an unchanged value
        // returns without any write.
        settings::CMyRegistry reader;
        if (reader.openForReading() &&
            reader.readText(settings::strings::kValueAppPath, settings::CMyRegistry::kPathCapacity) == folder)
            return true;
    }
    settings::CMyRegistry writer;
    return writer.openForWriting() && writer.writeText(settings::strings::kValueAppPath, folder);
}

bool HelpLocation::recordInstalled() {
    return record(appFolder(programFolder()));
}

void HelpLocation::beforeCommand(std::uint32_t offset) {
    // The result is ignored, so a failed write does not hold up the command.
    if (offset == extension::CommandDispatcher::kHelp)
        recordInstalled();
}

} // namespace hosts
