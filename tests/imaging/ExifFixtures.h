#pragma once
// EXIF test pictures: a JPEG encoded in code with tags added by exiftool, an
// implementation independent of ours, and exiftool to read values back.

#include "JpegFixtures.h"
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "platform/process/ProcessLauncher.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace exif_fixtures {

struct ExifSpec {
    bool bigEndian = false;
    int orientation = 6; ///< -1: no orientation tag
    bool thumbnail = true;
};

/// Writes `path` as a 40 x 30 JPEG carrying the tags of `options` plus Make,
/// Model, ExposureTime, ISO and a GPS latitude; false when exiftool failed.
inline bool makeExifJpeg(const std::string& path, const ExifSpec& options) {
    auto dest = imaging::Dest::openMemory();
    imaging::JpegEncoder::encode(*dest, jpeg_fixtures::makePhoto(40, 30), 80);
    jpeg_fixtures::writeFile(path, dest->memory());
    std::vector<std::string> args{"-q",
                                  "-overwrite_original",
                                  std::string("-ExifByteOrder=") +
                                      (options.bigEndian ? "Big-endian" : "Little-endian"),
                                  "-Make=Maker",
                                  "-Model=Cam 1",
                                  "-ExposureTime=0.01",
                                  "-ISO=200",
                                  "-GPSLatitude=10",
                                  "-GPSLatitudeRef=N"};
    if (options.orientation >= 0)
        args.push_back("-Orientation#=" + std::to_string(options.orientation));
    if (options.thumbnail) {
        const std::string thumb = path + ".thumb.jpg";
        auto t = imaging::Dest::openMemory();
        imaging::JpegEncoder::encode(*t, jpeg_fixtures::makePhoto(16, 12, 3), 70);
        jpeg_fixtures::writeFile(thumb, t->memory());
        args.push_back("-ThumbnailImage<=" + thumb);
    }
    args.push_back(path);
    return platform::runAndWait("exiftool", args) == 0;
}

/// The embedded thumbnail of the fixture made for `path`.
inline std::vector<std::uint8_t> fixtureThumbnail(const std::string& path) {
    return jpeg_fixtures::readFile(path + ".thumb.jpg");
}

/// exiftool's numeric values of tags (e.g. "-IFD0:Orientation -IFD0:Make"),
/// one line each in the order asked. Paths come from test folders only.
inline std::string exiftoolValue(const std::string& path, const std::string& tagArg) {
    const std::string command = "exiftool -s -s -s -n -u " + tagArg + " '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (!pipe)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace exif_fixtures
