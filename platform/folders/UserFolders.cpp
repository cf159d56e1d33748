#include "platform/folders/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Reads one entry of user-dirs.dirs, the file `xdg-user-dirs-update` keeps:
// lines of the form XDG_PICTURES_DIR="$HOME/Pictures". Only "$HOME/..." and
// absolute paths are valid there; anything else counts as missing.
std::string userDir(std::string_view key) {
    std::ifstream in(configFolder() + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        std::string_view l(line);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        if (l.empty() || l.front() == '#' || l.substr(0, key.size()) != key)
            continue;
        l.remove_prefix(key.size());
        if (l.empty() || l.front() != '=')
            continue;
        l.remove_prefix(1);
        if (l.size() < 2 || l.front() != '"')
            continue;
        const auto close = l.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string value(l.substr(1, close - 1));
        // Unescape backslash sequences the way the shell would.
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        if (unescaped.rfind("$HOME", 0) == 0)
            found = profileFolder() + unescaped.substr(5);
        else if (!unescaped.empty() && unescaped.front() == '/')
            found = unescaped;
    }
    found = withoutTrailingSlash(found);
    // A value equal to $HOME means the directory is disabled.
    return found == profileFolder() ? std::string() : found;
}

} // namespace

std::string profileFolder() {
    std::string home = envOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return withoutTrailingSlash(home.empty() ? std::string("/") : home);
}

std::string configFolder() {
    const std::string xdg = envOrEmpty("XDG_CONFIG_HOME");
    // The XDG rules ignore relative paths here.
    if (!xdg.empty() && xdg.front() == '/')
        return withoutTrailingSlash(xdg);
    return profileFolder() + "/.config";
}

std::string picturesFolder() {
    const std::string dir = userDir("XDG_PICTURES_DIR");
    return dir.empty() ? profileFolder() + "/Pictures" : dir;
}

std::string documentsFolder() {
    const std::string dir = userDir("XDG_DOCUMENTS_DIR");
    return dir.empty() ? profileFolder() + "/Documents" : dir;
}

} // namespace platform
