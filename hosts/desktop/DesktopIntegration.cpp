/*
 * Puts the menu entries where Nemo, Dolphin, Thunar and GNOME Files look for them, and takes them
 * away again. forUser or forSystem works out the places, which are then passed to install or
 * remove. Both carry on after a failure and add a line to the caller's problem list, so trouble
 * with one file manager doesn't keep the others from being served. install clears the Nemo and
 * Dolphin files through remove before it writes the new ones.
 */
#include "hosts/desktop/DesktopIntegration.h"

#include "hosts/desktop/FileManagerMenus.h"
#include "hosts/desktop/MenuEntries.h"
#include "hosts/desktop/ThunarActions.h"
#include "imaging/io/AtomicFile.h"
#include "platform/folders/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifndef LUMETRA_NAUTILUS_EXTENSION_DIR
#define LUMETRA_NAUTILUS_EXTENSION_DIR ""
#endif

namespace hosts {

namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all give an empty string, which the callers take as the sign to
// use their default. For a list of folders only the very first character is checked.
std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

bool writeText(const std::string& path, const std::string& text, fs::perms mode,
               std::vector<std::string>& problems) {
    // An error in making the folder isn't reported here, because the write below then fails and is
    // reported instead.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!imaging::AtomicFile::writeAll(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        problems.push_back(path + ": cannot be written");
        return false;
    }
    fs::permissions(path, mode, ec);
    return true;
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

constexpr fs::perms kReadable =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
// KDE runs service menus only from executable files.
constexpr fs::perms kExecutable =
    kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

} // namespace

// Sets no nautilusFolder; only forSystem does.
DesktopIntegration::Places DesktopIntegration::forUser() {
    Places p;
    std::string data = absoluteEnv("XDG_DATA_HOME");
    if (data.empty())
        data = platform::profileFolder() + "/.local/share";
    p.dataFolder = data;
    p.thunarActions = platform::configFolder() + "/Thunar/uca.xml";
    return p;
}

DesktopIntegration::Places DesktopIntegration::forSystem(const std::string& dataFolder) {
    Places p;
    p.dataFolder = dataFolder;
    std::string configDirs = absoluteEnv("XDG_CONFIG_DIRS");
    // Takes the first folder of the list: "/etc/a:/etc/b" gives "/etc/a". Without a colon, find
    // returns npos and substr keeps the whole value.
    const std::string firstConfig =
        configDirs.empty() ? "/etc/xdg" : configDirs.substr(0, configDirs.find(':'));
    p.thunarActions = firstConfig + "/Thunar/uca.xml";
    p.nautilusFolder = LUMETRA_NAUTILUS_EXTENSION_DIR;
    return p;
}

std::string DesktopIntegration::dolphinFile(const Places& places) {
    return places.dataFolder + "/kio/servicemenus/" + FileManagerMenus::kDolphinFile;
}

std::string DesktopIntegration::nemoFolder(const Places& places) {
    return places.dataFolder + "/nemo/actions";
}

bool DesktopIntegration::install(const Places& places, const std::string& quorvix,
                                 const std::string& nautilusModule, std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    const std::vector<MenuEntry> entries = MenuEntries::load();

    // Files of an earlier registration whose command is gone are not left behind.
    std::vector<std::string> stale;
    // Must run before the writes, or it would delete the new files. Only the data folder is passed
    // on, and the problems go to a list of their own, so they don't count against this install.
    remove(Places{places.dataFolder, "", ""}, stale);
    for (const auto& [name, text] : FileManagerMenus::nemoActions(quorvix, entries))
        writeText(nemoFolder(places) + "/" + name, text, kReadable, problems);
    writeText(dolphinFile(places), FileManagerMenus::dolphinServiceMenu(quorvix, entries), kExecutable,
              problems);

    std::string error;
    // Thunar keeps all custom actions in this one file, the user's own included, so ours are
    // merged in and the file isn't simply replaced.
    if (!places.thunarActions.empty() && !ThunarActions::merge(places.thunarActions, quorvix, entries, error))
        problems.push_back(error);

    // GNOME Files makes its folder when it is installed; without it there
    // is nothing to add to.
    std::error_code ec;
    if (!places.nautilusFolder.empty() && !nautilusModule.empty() &&
        fs::is_directory(places.nautilusFolder, ec)) {
        const fs::path link = fs::path(places.nautilusFolder) / kNautilusLink;
        // create_symlink fails if the name is taken, so an old link goes first, even one whose
        // target no longer exists. An ordinary file of that name is left alone, and the failure is
        // then reported.
        if (fs::is_symlink(link, ec))
            fs::remove(link, ec);
        fs::create_symlink(nautilusModule, link, ec);
        if (ec)
            problems.push_back(link.string() + ": cannot be made (" + ec.message() + ")");
    }
    // The list may already hold entries from the caller, so success means that it hasn't grown.
    return problems.size() == before;
}

bool DesktopIntegration::remove(const Places& places, std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link at this path is removed as well.
    if (fs::symlink_status(dolphinFile(places), ec).type() != fs::file_type::not_found)
        removeFile(dolphinFile(places), problems);
    removeEmptyFolders(fs::path(dolphinFile(places)).parent_path(), places.dataFolder);

    // If the folder is missing, the error goes to ec and the loop has nothing to run over.
    for (const auto& entry : fs::directory_iterator(nemoFolder(places), ec)) {
        const std::string name = entry.path().filename().string();
        // Both the prefix and the suffix must match, which leaves other programs' actions in
        // place.
        if (name.rfind(FileManagerMenus::kNemoPrefix, 0) == 0 &&
            name.ends_with(FileManagerMenus::kNemoSuffix))
            removeFile(entry.path(), problems);
    }
    removeEmptyFolders(nemoFolder(places), places.dataFolder);

    if (!places.thunarActions.empty()) {
        std::string error;
        if (!ThunarActions::remove(places.thunarActions, error))
            problems.push_back(error);
        // The top is the folder just above, so only Thunar's own folder can go, and only when it
        // is empty.
        removeEmptyFolders(fs::path(places.thunarActions).parent_path(),
                           fs::path(places.thunarActions).parent_path().parent_path());
    }

    if (!places.nautilusFolder.empty()) {
        // Only a link of ours: the folder belongs to GNOME Files.
        const fs::path link = fs::path(places.nautilusFolder) / kNautilusLink;
        if (fs::is_symlink(link, ec))
            removeFile(link, problems);
    }
    return problems.size() == before;
}

} // namespace hosts
