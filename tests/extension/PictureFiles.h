#pragma once
// The first bytes of each picture format, enough for recognition by
// content, and helpers to write them as files of any name.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::uint8_t> jpegBytes() {
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
}

inline std::vector<std::uint8_t> pngBytes() {
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
}

inline std::vector<std::uint8_t> bmpBytes() {
    std::vector<std::uint8_t> b(64, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[14] = 40; // info header size
    return b;
}

/// A 2 x 2 uncompressed 24-bit TGA with the version 2 footer.
inline std::vector<std::uint8_t> tgaBytes() {
    std::vector<std::uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = 2;
    b[14] = 2;
    b[16] = 24;
    b.resize(18 + 2 * 2 * 3, 0x80);
    const std::vector<std::uint8_t> footer(8, 0);
    b.insert(b.end(), footer.begin(), footer.end());
    const std::string signature = "TRUEVISION-XFILE.";
    b.insert(b.end(), signature.begin(), signature.end());
    b.push_back(0);
    return b;
}

inline std::vector<std::uint8_t> textBytes() {
    const std::string t = "Just some notes, not a picture.\n";
    return {t.begin(), t.end()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testing_support
