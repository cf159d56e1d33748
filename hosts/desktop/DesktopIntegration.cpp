#include "hosts/desktop/DesktopIntegration.h"

#include "hosts/desktop/FileManagerMenus.h"
#include "hosts/desktop/MenuEntries.h"
#include "hosts/desktop/ThunarActions.h"
#include "imaging/io/AtomicFile.h"
#include "platform/folders/UserFolders.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#ifndef LUMETRA_NAUTILUS_EXTENSION_DIR
#define LUMETRA_NAUTILUS_EXTENSION_DIR ""
#endif
#ifndef LUMETRA_THUNAR_EXTENSION_DIR
#define LUMETRA_THUNAR_EXTENSION_DIR ""
#endif

namespace hosts {

namespace fs = std::filesystem;

namespace {

// Menu files are a few kilobytes; anything much larger is not one of ours.
constexpr std::size_t kMaxMenuFile = 256u << 10;

// Unset, empty and relative values all give an empty string, which the callers take as the sign to
// use their default. For a list of folders only the very first character is checked.
std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

std::vector<std::string> configDirs() {
    std::string dirs = absoluteEnv("XDG_CONFIG_DIRS");
    if (dirs.empty())
        dirs = "/etc/xdg";
    std::vector<std::string> list;
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/')
            list.push_back(dir);
        start = end + 1;
    }
    if (list.empty())
        list.push_back("/etc/xdg");
    return list;
}

// The first system uca.xml, the one Thunar reads when a user has none.
std::string systemThunarActions() {
    std::error_code ec;
    for (const std::string& dir : configDirs())
        if (fs::exists(dir + "/Thunar/uca.xml", ec))
            return dir + "/Thunar/uca.xml";
    return {};
}

std::vector<std::string> programsOf(const std::vector<DesktopIntegration::Installation>& owners) {
    std::vector<std::string> programs;
    for (const auto& o : owners)
        programs.push_back(o.quorvix);
    return programs;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

enum class Owner { Missing, Ours, Foreign };

// Whose the menu file at `path` is: missing, written by a registration
// (`program` set to what it starts), or anything else.
Owner ownerOf(const fs::path& path, bool dolphin, std::string& program) {
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return Owner::Missing;
    std::string text;
    if (platform::readRegularFile(path.string(), kMaxMenuFile, text) != platform::FileError::None)
        return Owner::Foreign;
    program = FileManagerMenus::registeredProgram(text, dolphin);
    return program.empty() ? Owner::Foreign : Owner::Ours;
}

std::string notOurs(const fs::path& path) {
    return path.string() + ": not written by quorvix register; left as it is";
}

bool writeText(const fs::path& path, const std::string& text, fs::perms mode, std::vector<std::string>& problems) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!imaging::AtomicFile::writeAll(
            path.string(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        problems.push_back(path.string() + ": cannot be written");
        return false;
    }
    fs::permissions(path, mode, ec);
    return true;
}

// Writes a menu file unless something that is not ours is in the way.
void writeMenuFile(const fs::path& path, const std::string& text, bool dolphin, fs::perms mode,
                   std::vector<std::string>& problems) {
    std::string program;
    if (ownerOf(path, dolphin, program) == Owner::Foreign) {
        problems.push_back(notOurs(path));
        return;
    }
    writeText(path, text, mode, problems);
}

void removeFile(const fs::path& path, std::vector<std::string>& problems) {
    std::error_code ec;
    // A file that is already gone sets no error, so it isn't counted as a problem.
    fs::remove(path, ec);
    if (ec)
        problems.push_back(path.string() + ": cannot be removed (" + ec.message() + ")");
}

// Removes `folder` and then its parents up to (not including) `top` while
// they are empty.
void removeEmptyFolders(fs::path folder, const fs::path& top) {
    std::error_code ec;
    // With top "/u/share", the folder "/u/share/kio/servicemenus" goes first, then "kio", and the
    // climb ends at top. The length test also ends it when top is written with a trailing slash
    // and so never compares equal.
    while (!folder.empty() && folder != top && folder.string().size() > top.string().size()) {
        if (!fs::is_directory(folder, ec) || !fs::is_empty(folder, ec) || ec)
            return;
        // This deletes a folder only while it is empty, so a file that turns up after the check
        // above makes it fail and isn't lost.
        if (!fs::remove(folder, ec) || ec)
            return;
        folder = folder.parent_path();
    }
}

std::vector<fs::path> nemoFiles(const DesktopIntegration::Places& places) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(DesktopIntegration::nemoFolder(places), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(FileManagerMenus::kNemoPrefix, 0) == 0 && name.ends_with(FileManagerMenus::kNemoSuffix))
            files.push_back(entry.path());
    }
    return files;
}

// A module link is ours when it is a symbolic link to a module of that name.
bool isOurLink(const fs::path& link, std::string& target) {
    std::error_code ec;
    if (!fs::is_symlink(link, ec))
        return false;
    target = fs::read_symlink(link, ec).string();
    return !ec && fs::path(target).filename() == link.filename();
}

void linkModule(const std::string& folder, const char* name, const std::string& module,
                std::vector<std::string>& problems) {
    std::error_code ec;
    // A file manager makes its folder when it is installed; without it
    // there is nothing to add to.
    if (folder.empty() || module.empty() || !fs::is_directory(folder, ec))
        return;
    const fs::path link = fs::path(folder) / name;
    std::string target;
    if (fs::symlink_status(link, ec).type() != fs::file_type::not_found) {
        if (!isOurLink(link, target)) {
            problems.push_back(notOurs(link));
            return;
        }
        if (target == module)
            return;
        fs::remove(link, ec);
    }
    fs::create_symlink(module, link, ec);
    if (ec)
        problems.push_back(link.string() + ": cannot be made (" + ec.message() + ")");
}

void unlinkModule(const std::string& folder, const char* name, const std::vector<std::string>& modules,
                  std::vector<std::string>& problems) {
    if (folder.empty())
        return;
    // Only a link of ours: the folder belongs to the file manager.
    const fs::path link = fs::path(folder) / name;
    std::string target;
    if (isOurLink(link, target) && contains(modules, target))
        removeFile(link, problems);
}

constexpr fs::perms kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
// KDE runs service menus only from executable files.
constexpr fs::perms kExecutable =
    kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

} // namespace

DesktopIntegration::Places DesktopIntegration::forUser() {
    Places p;
    std::string data = absoluteEnv("XDG_DATA_HOME");
    if (data.empty())
        data = platform::profileFolder() + "/.local/share";
    p.dataFolder = data;
    p.thunarActions = platform::configFolder() + "/Thunar/uca.xml";
    p.thunarSystemActions = systemThunarActions();
    return p;
}

DesktopIntegration::Places DesktopIntegration::forSystem(const std::string& dataFolder) {
    Places p;
    p.dataFolder = dataFolder;
    p.thunarFormerActions = configDirs().front() + "/Thunar/uca.xml";
    p.nautilusFolder = LUMETRA_NAUTILUS_EXTENSION_DIR;
    p.thunarFolder = LUMETRA_THUNAR_EXTENSION_DIR;
    return p;
}

std::string DesktopIntegration::dolphinFile(const Places& places) {
    return places.dataFolder + "/kio/servicemenus/" + FileManagerMenus::kDolphinFile;
}

std::string DesktopIntegration::nemoFolder(const Places& places) {
    return places.dataFolder + "/nemo/actions";
}

bool DesktopIntegration::install(const Places& places, const Installation& self,
                                 std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    const std::vector<MenuEntry> entries = MenuEntries::load();

    if (!places.dataFolder.empty()) {
        std::set<std::string> written;
        for (const auto& [name, text] : FileManagerMenus::nemoActions(self.quorvix, entries)) {
            writeMenuFile(fs::path(nemoFolder(places)) / name, text, false, kReadable, problems);
            written.insert(name);
        }
        // Actions of an earlier registration whose command is gone are not
        // left behind.
        for (const fs::path& file : nemoFiles(places)) {
            std::string program;
            if (!written.contains(file.filename().string()) && ownerOf(file, false, program) == Owner::Ours)
                removeFile(file, problems);
        }
        writeMenuFile(dolphinFile(places), FileManagerMenus::dolphinServiceMenu(self.quorvix, entries), true,
                      kExecutable, problems);
    }

    std::string error;
    if (!places.thunarActions.empty() &&
        !ThunarActions::merge(places.thunarActions, self.quorvix, entries, error, places.thunarSystemActions))
        problems.push_back(error);
    // Thunar's own file: what cannot be read there was never ours.
    if (!places.thunarFormerActions.empty())
        ThunarActions::remove(places.thunarFormerActions, {self.quorvix}, error);

    linkModule(places.nautilusFolder, kNautilusLink, self.nautilusModule, problems);
    linkModule(places.thunarFolder, kThunarLink, self.thunarModule, problems);
    return problems.size() == before;
}

bool DesktopIntegration::remove(const Places& places, const std::vector<Installation>& owners,
                                std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    const std::vector<std::string> programs = programsOf(owners);
    if (!places.dataFolder.empty()) {
        std::string program;
        if (ownerOf(dolphinFile(places), true, program) == Owner::Ours && contains(programs, program))
            removeFile(dolphinFile(places), problems);
        removeEmptyFolders(fs::path(dolphinFile(places)).parent_path(), places.dataFolder);

        for (const fs::path& file : nemoFiles(places))
            if (ownerOf(file, false, program) == Owner::Ours && contains(programs, program))
                removeFile(file, problems);
        removeEmptyFolders(nemoFolder(places), places.dataFolder);
    }

    if (!places.thunarActions.empty()) {
        std::string error;
        if (!ThunarActions::remove(places.thunarActions, programs, error, places.thunarSystemActions))
            problems.push_back(error);
        removeEmptyFolders(fs::path(places.thunarActions).parent_path(),
                           fs::path(places.thunarActions).parent_path().parent_path());
    }
    if (!places.thunarFormerActions.empty()) {
        std::string error;
        ThunarActions::remove(places.thunarFormerActions, programs, error);
    }

    std::vector<std::string> nautilusModules;
    std::vector<std::string> thunarModules;
    for (const auto& o : owners) {
        nautilusModules.push_back(o.nautilusModule);
        thunarModules.push_back(o.thunarModule);
    }
    unlinkModule(places.nautilusFolder, kNautilusLink, nautilusModules, problems);
    unlinkModule(places.thunarFolder, kThunarLink, thunarModules, problems);
    return problems.size() == before;
}

} // namespace hosts
