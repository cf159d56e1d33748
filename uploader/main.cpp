// tessaport: uploads the pictures named on its command line to the photo
// service.

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("Usage: tessaport FILE...   upload the pictures to the photo service");
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tessaport (Lumetra Pro 2.5)");
        return 0;
    }
    std::fprintf(stderr, "tessaport: this build cannot upload yet\n");
    return 1;
}
