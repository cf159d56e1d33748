#pragma once
// Pictures and checks shared by the processor tests: a picture of six
// coloured patches whose arrangement shows any turn or mirror, written in
// any format, tagged with EXIF by exiftool (independent of our writer).

#include "../imaging/ExifFixtures.h"
#include "../imaging/JpegFixtures.h"
#include "engine/CFileManager.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/jpeg/JpegHeader.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace processor_fixtures {

/// Side of one patch: a whole 4:2:0 MCU, so lossless turns keep every patch
/// and JPEG colours stay flat in the middle of each.
inline constexpr int kPatch = 16;

struct Colour {
    char name;
    std::uint8_t r, g, b;
};
inline constexpr std::array<Colour, 6> kColours{{{'A', 220, 30, 30},
                                                 {'B', 30, 200, 30},
                                                 {'C', 30, 30, 220},
                                                 {'D', 230, 220, 40},
                                                 {'E', 40, 210, 220},
                                                 {'F', 210, 40, 200}}};

/// 48 x 32: patches "ABC" above "DEF".
inline imaging::Image patchPicture() {
    imaging::Image img = imaging::Image::rgb(3 * kPatch, 2 * kPatch);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Colour& c = kColours[static_cast<std::size_t>((y / kPatch) * 3 + x / kPatch)];
            std::uint8_t* p = img.row(y) + x * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    return img;
}

/// The patches of a picture read from their centres, rows joined by '/'
/// ("ABC/DEF" for patchPicture()); '?' for a colour that is none of them.
inline std::string patchGrid(const imaging::Image& img) {
    std::string grid;
    for (int row = 0; row < img.height / kPatch; ++row) {
        if (row > 0)
            grid += '/';
        for (int col = 0; col < img.width / kPatch; ++col) {
            const std::uint8_t* p = img.row(row * kPatch + kPatch / 2) + (col * kPatch + kPatch / 2) * 3;
            char found = '?';
            for (const Colour& c : kColours)
                if (std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 60)
                    found = c.name;
            grid += found;
        }
    }
    return grid;
}

/// Writes `img` as `format` (JPEG at quality 100) through the engine's writer.
inline bool writePicture(const std::string& path, imaging::Image img, int format) {
    platform::ScriptedUserInterface ui;
    engine::CFileManager files(ui);
    engine::PictureRecord record;
    record.image = std::move(img);
    record.format = format;
    record.jpegQuality = 100;
    return files.WritePicture(path, record);
}

/// Decodes the picture at `path` (24-bit); an empty image when unreadable.
inline imaging::Image readPicture(const std::string& path) {
    platform::ScriptedUserInterface ui;
    engine::CFileManager files(ui);
    engine::PictureRecord record;
    if (!files.ReadPicture(path, record))
        return {};
    return std::move(record.image);
}

/// Adds Make, Model, a thumbnail (kept in `thumbnailPath`) and, unless
/// `orientation` is 0, the orientation tag to the JPEG at `path`.
inline bool tagJpeg(const std::string& path, int orientation, bool bigEndian,
                    const std::string& thumbnailPath) {
    auto t = imaging::Dest::openMemory();
    imaging::JpegEncoder::encode(*t, jpeg_fixtures::makePhoto(16, 12, 3), 70);
    jpeg_fixtures::writeFile(thumbnailPath, t->memory());
    std::vector<std::string> args{"-q",
                                  "-overwrite_original",
                                  std::string("-ExifByteOrder=") +
                                      (bigEndian ? "Big-endian" : "Little-endian"),
                                  "-Make=Maker",
                                  "-Model=Cam 1",
                                  "-ThumbnailImage<=" + thumbnailPath};
    if (orientation != 0)
        args.push_back("-Orientation#=" + std::to_string(orientation));
    args.push_back(path);
    return platform::runAndWait("exiftool", args) == 0;
}

/// Number of APP1 segments of the JPEG at `path`.
inline int app1Count(const std::string& path) {
    const auto bytes = jpeg_fixtures::readFile(path);
    const auto header = imaging::JpegHeader::parse(bytes);
    int n = 0;
    if (header)
        for (const auto& s : header->segments())
            n += s.code == 0xE1 ? 1 : 0;
    return n;
}

/// Every file below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory())
            names.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace processor_fixtures
