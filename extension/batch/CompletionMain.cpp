// Writes the shell completions of quorvix (bash, zsh, fish) to the three
// files named by its arguments, from the same table that --help reads.

#include "extension/batch/BatchCompletion.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
        std::fprintf(stderr, "quorvix_completion: cannot write %s\n", path);
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: quorvix_completion BASH-FILE ZSH-FILE FISH-FILE\n", stderr);
        return 2;
    }
    const bool ok = writeFile(argv[1], extension::batch::bashCompletion()) &&
                    writeFile(argv[2], extension::batch::zshCompletion()) &&
                    writeFile(argv[3], extension::batch::fishCompletion());
    return ok ? 0 : 1;
}
