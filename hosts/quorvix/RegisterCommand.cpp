/*
 * Registers this installation with the file managers or takes it out again, for the user, the
 * system or both. A request is first gathered from the running process, then carried out, with
 * paths derived from the program's folder. Removal works by ownership: it takes back what names
 * this installation or, when given, the place it was moved from, and leaves other entries alone.
 * Problems are collected along the way and printed at the end, so one failed step does not stop
 * the later ones.
 */
#include "hosts/quorvix/RegisterCommand.h"

#include "extension/ModuleEntryPoints.h"
#include "extension/ModuleLocation.h"
#include "extension/registration/ServerRegistration.h"
#include "hosts/quorvix/HelpLocation.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <system_error>
#include <unistd.h>

#ifndef LUMETRA_BIN_TO_NAUTILUS
// These four paths are relative to the folder of the running program, and a definition given by
// the build replaces them.
#define LUMETRA_BIN_TO_NAUTILUS "../lib/lumetra-pro/nautilus"
#endif
#ifndef LUMETRA_BIN_TO_THUNAR
#define LUMETRA_BIN_TO_THUNAR "../lib/lumetra-pro/thunar"
#endif
#ifndef LUMETRA_BIN_TO_XDGDATA
#define LUMETRA_BIN_TO_XDGDATA "../share"
#endif
#ifndef LUMETRA_BIN_TO_PREFIX
#define LUMETRA_BIN_TO_PREFIX ".."
#endif

namespace hosts {

namespace fs = std::filesystem;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// Returned before anything is changed, when the system scope is asked for without root.
constexpr int kExitNotAllowed = 2;

// Searches the key at `path` and everything below it. Keys without values do not count, so a hive
// holding nothing but empty keys is reported as having none. The empty path is the top of the
// hive, which is why no backslash is put before its subkeys.
bool hasAnyValue(const platform::RegistryFile& hive, const std::string& path) {
    if (!hive.storedValues(path).empty())
        return true;
    for (const std::string& sub : hive.subkeys(path))
        if (hasAnyValue(hive, path.empty() ? sub : path + "\\" + sub))
            return true;
    return false;
}

// Takes back "AppPath" when it names `folder`, and the settings root with
// it when that leaves the root empty (an empty root would still count as an
// earlier run).
void forgetHelpLocation(const std::string& folder) {
    // The help folder is empty when no pages were found or when it has no former counterpart;
    // there is nothing to take back then.
    if (folder.empty())
        return;
    settings::CMyRegistry root;
    if (!root.openForReading() ||
        root.readText(settings::strings::kValueAppPath, settings::CMyRegistry::kPathCapacity) != folder)
        return;
    const std::string path = root.keyPath();
    root.close();
    const std::string valueName = settings::LoadLocalizedString(settings::strings::kValueAppPath);
    platform::RegistryStore::modify(platform::Hive::CurrentUser, [&](platform::RegistryFile& hive) {
        hive.deleteValue(path, valueName);
        // Any other value or subkey keeps the root, so a user's own settings survive the removal.
        if (hive.values(path).empty() && hive.subkeys(path).empty())
            hive.deleteKey(path);
        return true;
    });
}

// The library the user's hive names as the menu object's server; empty
// when none is registered.
std::string registeredLibrary() {
    const auto hive = platform::RegistryStore::load(platform::Hive::ClassesRoot);
    const auto value =
        hive->value(extension::ServerRegistration::classKey() + "\\InprocServer32", std::string_view());
    // A value of another kind than text is treated as no registration.
    return value && value->kind == platform::ValueKind::Text ? value->text : std::string();
}

// With the default path "/opt/lp/bin" gives "/opt/lp". On an error the result is empty, which
// formerPath answers with an empty path.
std::string ownPrefix(const std::string& programFolder) {
    std::error_code ec;
    return fs::weakly_canonical(fs::path(programFolder) / LUMETRA_BIN_TO_PREFIX, ec).string();
}

} // namespace

std::string RegisterCommand::moduleBeside(const std::string& programFolder, const std::string& relative,
                                          const std::string& file) {
    if (programFolder.empty())
        return {};
    std::error_code ec;
    // The program's own folder is tried before the installed layout, and the first regular file
    // wins. The path returned has its symbolic links resolved.
    for (const fs::path& candidate :
         {fs::path(programFolder) / file, fs::path(programFolder) / relative / file}) {
        if (fs::is_regular_file(candidate, ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

DesktopIntegration::Installation RegisterCommand::installation(const std::string& programFolder) {
    DesktopIntegration::Installation self;
    self.quorvix = (fs::path(programFolder) / "quorvix").string();
    // A module that is not found leaves its field empty; the program's path is filled in without a
    // check.
    self.nautilusModule = moduleBeside(programFolder, LUMETRA_BIN_TO_NAUTILUS, DesktopIntegration::kNautilusLink);
    self.thunarModule = moduleBeside(programFolder, LUMETRA_BIN_TO_THUNAR, DesktopIntegration::kThunarLink);
    return self;
}

std::string RegisterCommand::installedDataFolder(const std::string& programFolder) {
    std::error_code ec;
    return fs::weakly_canonical(fs::path(programFolder) / LUMETRA_BIN_TO_XDGDATA, ec).string();
}

// Moves `path` from `prefix` to `formerPrefix` by its text alone, since the former place may no
// longer exist. With the prefixes "/opt/new" and "/opt/old", "/opt/new/bin/quorvix" becomes
// "/opt/old/bin/quorvix".
std::string RegisterCommand::formerPath(const std::string& path, const std::string& prefix,
                                        const std::string& formerPrefix) {
    if (path.empty() || prefix.empty())
        return {};
    const fs::path relative = fs::path(path).lexically_relative(prefix);
    // A relative path starting with ".." lies outside the prefix and did not move with it, so it
    // has no former place.
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return (fs::path(formerPrefix) / relative).lexically_normal().string();
}

// Removes hive files that hold no values, then the settings folder if nothing but the lock file is
// left in it. Errors of the removals are ignored: what cannot be removed stays.
void RegisterCommand::tidySettingsFolder() {
    for (const platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::ClassesRoot}) {
        // Checked and removed under the writers' lock; returning false
        // writes nothing.
        platform::RegistryStore::modify(hive, [hive](platform::RegistryFile& file) {
            if (!hasAnyValue(file, "")) {
                std::error_code ec;
                fs::remove(platform::RegistryStore::hivePath(hive), ec);
            }
            return false;
        });
    }
    std::error_code ec;
    const fs::path folder = platform::settingsFolder();
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != ".registry.lock")
            return;
    // The lock file goes first because a folder can only be removed when empty.
    fs::remove(folder / ".registry.lock", ec);
    fs::remove(folder, ec);
}

RegisterCommand::Request RegisterCommand::request(bool remove, HostCommandLine::Scope scope,
                                                  const std::string& movedFrom) {
    Request r;
    r.remove = remove;
    r.scope = scope;
    r.movedFrom = movedFrom;
    r.programFolder = HelpLocation::programFolder();
    r.library = extension::ModuleLocation::file();
    // The effective user counts, so a program started through sudo is root here.
    r.root = ::geteuid() == 0;
    r.userPlaces = DesktopIntegration::forUser();
    // Needs programFolder, which is set above.
    r.systemPlaces = DesktopIntegration::forSystem(installedDataFolder(r.programFolder));
    return r;
}

int RegisterCommand::run(const Request& r, std::ostream& err) {
    using Scope = HostCommandLine::Scope;
    const char* verb = r.remove ? "unregistering" : "registering";
    if (r.scope == Scope::System && !r.root) {
        err << "quorvix: " << verb << " for every user needs root; use --user for yourself\n";
        return kExitNotAllowed;
    }
    // Without a scope root registers for the system, a user for themselves;
    // unregistering takes back the user's part and, as root, the system's.
    const bool system = r.scope == Scope::System || (r.scope == Scope::Default && r.root);
    // An explicit scope selects exactly one part. Without one, root registers for the system alone
    // but unregisters both.
    const bool user = r.scope == Scope::User || (r.scope == Scope::Default && (r.remove || !r.root));

    const DesktopIntegration::Installation self = installation(r.programFolder);
    // These three lists belong together: the first entry is this installation, and a second one is
    // added below for the place it was moved from. Removal matches against all entries, installing
    // uses only the first.
    std::vector<DesktopIntegration::Installation> owners = {self};
    std::vector<std::string> libraries = {r.library};
    std::vector<std::string> helpFolders = {HelpLocation::appFolder(r.programFolder)};
    std::vector<std::string> problems;
    bool ok = true;

    if (r.remove && !r.movedFrom.empty()) {
        const std::string prefix = ownPrefix(r.programFolder);
        const std::string former = fs::path(r.movedFrom).lexically_normal().string();
        const auto moved = [&](const std::string& path) { return formerPath(path, prefix, former); };
        DesktopIntegration::Installation before{moved(self.quorvix), moved(self.nautilusModule),
                                                moved(self.thunarModule)};
        std::error_code ec;
        // An empty program path means the running program is not below its own prefix. The former
        // place is then left out, but this installation is still removed and the exit status
        // reports the failure.
        if (before.quorvix.empty() || fs::path(r.movedFrom).is_relative()) {
            problems.push_back("--moved-from needs the absolute folder the installation was moved from");
            ok = false;
        } else if (fs::exists(before.quorvix, ec)) {
            // A program still present there means a copy rather than a move, so its entries are
            // not claimed. This is only a notice and leaves the exit status alone.
            err << "quorvix: " << before.quorvix << " is still installed; what names it is left to it\n";
        } else {
            owners.push_back(before);
            libraries.push_back(moved(r.library));
            helpFolders.push_back(moved(helpFolders.front()));
        }
    }

    if (r.remove) {
        if (system)
            ok = DesktopIntegration::remove(r.systemPlaces, owners, problems) && ok;
        if (user) {
            // The call stands before "&& ok" so that it runs even after an earlier failure.
            ok = DesktopIntegration::remove(r.userPlaces, owners, problems) && ok;
            // The registration is removed only when it names one of our libraries; one made by
            // another installation stays.
            const std::string registered = registeredLibrary();
            if (!registered.empty() && std::find(libraries.begin(), libraries.end(), registered) != libraries.end() &&
                platform::FAILED(DllUnregisterServer())) {
                problems.push_back("the menu object's registration could not be removed");
                ok = false;
            }
            for (const std::string& folder : helpFolders)
                forgetHelpLocation(folder);
            // Must come last: only after the registration and "AppPath" are gone can the hives
            // turn out to be empty.
            tidySettingsFolder();
        }
    } else if (system) {
        // The system part consists of the desktop files alone; neither the menu object's
        // registration nor "AppPath" is written.
        ok = DesktopIntegration::install(r.systemPlaces, self, problems);
    } else {
        if (platform::FAILED(DllRegisterServer())) {
            problems.push_back("the menu object could not be registered");
            ok = false;
        }
        // Missing help pages are reported but do not change the exit status.
        if (!HelpLocation::record(helpFolders.front()))
            problems.push_back("the help pages were not found beside the program");
        ok = DesktopIntegration::install(r.userPlaces, self, problems) && ok;
    }
    for (const std::string& problem : problems)
        err << "quorvix: " << problem << "\n";
    return ok ? kExitOk : kExitFailed;
}

} // namespace hosts
