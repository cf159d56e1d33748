// quorvix: plays the file manager's part for libquorvix.so. It takes the
// selected files, builds the "Lumetra Pro" menu and runs the chosen command.

#include "extension/ModuleEntryPoints.h"

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE* out) {
    std::fputs("Usage: quorvix FILE...                 show the Lumetra Pro menu for the files\n"
               "       quorvix invoke OFFSET FILE...   run one menu command without the menu\n"
               "       quorvix menu FILE...            print the menu that would be shown\n"
               "       quorvix batch OPERATION [OPTION VALUE]... FILE...\n"
               "                                       run an operation headless\n"
               "       quorvix --help | --version\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("Lumetra Pro 2.5");
        return 0;
    }
    if (std::strcmp(argv[1], "batch") == 0)
        return QuorvixRunBatch(argc - 2, argv + 2);
    // The commands arrive with the extension's context menu.
    std::fprintf(stderr, "quorvix: this build has no commands yet\n");
    (void)DllCanUnloadNow();
    return 1;
}
