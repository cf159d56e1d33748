// Writes the manual page quorvix-batch(1) to the file named by its one
// argument, from the same table that --help reads.

#include "extension/batch/BatchHelp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvix_batch_manpage OUTPUT\n", stderr);
        return 2;
    }
    const std::filesystem::path target(argv[1]);
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << extension::batch::manPage();
    file.close();
    if (!file) {
        std::fprintf(stderr, "quorvix_batch_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
