/*
 * Adds or removes the menu object's registration, the stored help folder and the file manager
 * menus. run() settles the scope first, then works through the parts in a fixed order, collecting
 * problems instead of stopping at the first. Removal ends with a cleanup of the settings store,
 * which relies on the earlier steps having taken their values out.
 */
#include "hosts/quorvix/RegisterCommand.h"

#include "extension/ModuleEntryPoints.h"
#include "hosts/desktop/DesktopIntegration.h"
#include "hosts/quorvix/HelpLocation.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <system_error>
#include <unistd.h>

#ifndef LUMETRA_BIN_TO_NAUTILUS
// Relative to the folder of the program; a build with another layout can define its own value.
#define LUMETRA_BIN_TO_NAUTILUS "../lib/lumetra-pro/nautilus"
#endif
#ifndef LUMETRA_BIN_TO_XDGDATA
#define LUMETRA_BIN_TO_XDGDATA "../share"
#endif

namespace hosts {

namespace fs = std::filesystem;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNotAllowed = 2;

// True when `path` or a key at any depth below it stores a value, so a tree of empty keys counts
// as empty. The root path is "", which is why its subkeys are joined without a leading backslash.
bool hasAnyValue(const platform::RegistryFile& hive, const std::string& path) {
    if (!hive.storedValues(path).empty())
        return true;
    for (const std::string& sub : hive.subkeys(path))
        if (hasAnyValue(hive, path.empty() ? sub : path + "\\" + sub))
            return true;
    return false;
}

// Takes back "AppPath" when it names this installation's help, and the
// settings root with it when that leaves the root empty (an empty root
// would still count as an earlier run).
void forgetHelpLocation(const std::string& folder) {
    if (folder.empty())
        return;
    settings::CMyRegistry root;
    // A folder recorded by another installation differs from `folder` and stays in place.
    if (!root.openForReading() ||
        root.readText(settings::strings::kValueAppPath, settings::CMyRegistry::kPathCapacity) != folder)
        return;
    const std::string path = root.keyPath();
    root.close();
    const std::string valueName = settings::LoadLocalizedString(settings::strings::kValueAppPath);
    platform::RegistryStore::modify(platform::Hive::CurrentUser, [&](platform::RegistryFile& hive) {
        hive.deleteValue(path, valueName);
        // Checked after the deletion, under the same modify() call; a remaining value or subkey
        // keeps the root.
        if (hive.values(path).empty() && hive.subkeys(path).empty())
            hive.deleteKey(path);
        return true;
    });
}

} // namespace

// The build-tree place is tried first, so a module beside the program wins over an installed one.
// File system errors go into `ec` and merely make a candidate fail.
std::string RegisterCommand::nautilusModule(const std::string& programFolder) {
    if (programFolder.empty())
        return {};
    std::error_code ec;
    for (const fs::path& candidate :
         {fs::path(programFolder) / fs::path(DesktopIntegration::kNautilusLink),
          fs::path(programFolder) / LUMETRA_BIN_TO_NAUTILUS / DesktopIntegration::kNautilusLink}) {
        if (fs::is_regular_file(candidate, ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

// With the default path, /usr/bin gives /usr/share. weakly_canonical resolves the ".." and accepts
// a folder that does not exist yet.
std::string RegisterCommand::installedDataFolder(const std::string& programFolder) {
    std::error_code ec;
    return fs::weakly_canonical(fs::path(programFolder) / LUMETRA_BIN_TO_XDGDATA, ec).string();
}

void RegisterCommand::tidySettingsFolder() {
    for (const platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::ClassesRoot}) {
        // Checked and removed under the writers' lock; returning false
        // writes nothing.
        platform::RegistryStore::modify(hive, [hive](platform::RegistryFile& file) {
            // An empty path means the whole hive: one value anywhere keeps the file.
            if (!hasAnyValue(file, "")) {
                std::error_code ec;
                fs::remove(platform::RegistryStore::hivePath(hive), ec);
            }
            return false;
        });
    }
    std::error_code ec;
    const fs::path folder = platform::settingsFolder();
    // Anything besides the lock file ends the cleanup. If the folder is missing, the error code
    // makes the loop run zero times instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != ".registry.lock")
            return;
    // The lock file has to go first, because fs::remove deletes a directory only when it is empty.
    fs::remove(folder / ".registry.lock", ec);
    fs::remove(folder, ec);
}

int RegisterCommand::run(bool remove, HostCommandLine::Scope scope, std::ostream& err) {
    const bool root = ::geteuid() == 0;
    // Without an option root gets the system scope and other users their own; --user keeps even
    // root to the user scope.
    const bool system =
        scope == HostCommandLine::Scope::System || (scope == HostCommandLine::Scope::Default && root);
    // Refused before anything is changed, so this exit leaves no partial registration.
    if (system && !root) {
        err << "quorvix: " << (remove ? "unregistering" : "registering")
            << " for every user needs root; use --user for yourself\n";
        return kExitNotAllowed;
    }
    const std::string programFolder = HelpLocation::programFolder();
    const DesktopIntegration::Places places =
        system ? DesktopIntegration::forSystem(installedDataFolder(programFolder))
               : DesktopIntegration::forUser();
    std::vector<std::string> problems;
    bool ok = true;
    if (remove) {
        ok = DesktopIntegration::remove(places, problems);
        // Runs even if the desktop part failed, so one problem does not leave the other parts
        // registered.
        if (platform::FAILED(DllUnregisterServer())) {
            problems.push_back("the menu object's registration could not be removed");
            ok = false;
        }
        // Must come before the tidying: a leftover "AppPath" is a value and would keep its hive
        // file alive.
        forgetHelpLocation(HelpLocation::appFolder(programFolder));
        tidySettingsFolder();
    } else {
        if (platform::FAILED(DllRegisterServer())) {
            problems.push_back("the menu object could not be registered");
            ok = false;
        }
        // Missing help pages are reported but leave `ok` alone, so registration can still exit
        // with 0.
        if (!HelpLocation::record(HelpLocation::appFolder(programFolder)))
            problems.push_back("the help pages were not found beside the program");
        const std::string quorvix = (fs::path(programFolder) / "quorvix").string();
        // install() stands left of && so that it runs even when `ok` is already false. The module
        // for GNOME Files is looked up only for the system scope.
        ok = DesktopIntegration::install(places, quorvix,
                                         system ? nautilusModule(programFolder) : std::string(), problems) &&
             ok;
    }
    for (const std::string& problem : problems)
        err << "quorvix: " << problem << "\n";
    return ok ? kExitOk : kExitFailed;
}

} // namespace hosts
