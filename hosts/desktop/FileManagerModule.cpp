/*
 * Decides whether a file manager offers the menu, and launches the chosen command. A caller checks
 * the selection for a picture, locates the program from where the loaded module lies on disk,
 * builds an argument vector per item and hands it to start() when that item is chosen. No state is
 * kept between calls, so the program is looked up afresh each time.
 */
#include "hosts/desktop/FileManagerModule.h"

#include "imaging/io/FileProbe.h"

#include <dlfcn.h>
#include <filesystem>
#include <glib.h>
#include <system_error>
#include <unistd.h>

namespace hosts {

namespace {

std::string moduleFolder() {
    // Given the address of a function in this code, dladdr names the shared object that holds it,
    // not the file manager's executable.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname)
        return {};
    // The file manager loads the module through a link in its own folder.
    std::error_code ec;
    const auto real = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string() : real.parent_path().string();
}

} // namespace

bool FileManagerModule::anyPicture(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (imaging::FileProbe::detectFormat(path) != 0)
            return true;
    return false;
}

std::string FileManagerModule::quorvixProgram(const std::string& relativeToBin) {
    const std::string folder = moduleFolder();
    if (folder.empty())
        return {};
    std::error_code ec;
    // With the module in /opt/a/b/c and "../../../bin", the second candidate normalises to
    // /opt/bin/quorvix; the first wins when both are executable.
    for (const auto& candidate : {std::filesystem::path(folder) / "quorvix",
                                  std::filesystem::path(folder) / relativeToBin / "quorvix"}) {
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    }
    return {};
}

std::vector<std::string> FileManagerModule::commandFor(const std::string& quorvix, std::uint32_t offset,
                                                       const std::vector<std::string>& paths) {
    std::vector<std::string> argv = {quorvix, "invoke", std::to_string(offset), "--"};
    argv.insert(argv.end(), paths.begin(), paths.end());
    return argv;
}

void FileManagerModule::start(const std::vector<std::string>& argv) {
    if (argv.empty())
        return;
    // These pointers borrow from argv, so they are good only while its strings live; the null
    // entry ends the list.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        g_warning("Lumetra Pro: %s", error->message);
        g_error_free(error);
    }
}

} // namespace hosts
