#pragma once
// Helpers shared by the codec tests: pictures made in code, source files for
// ImageMagick to convert into fixtures, ImageMagick as the independent
// reference decoder, and pixel comparison.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"
#include "imaging/Error.h"
#include "platform/process/ProcessLauncher.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<std::uint8_t>;

/// A colourful deterministic picture: every channel varies differently, so
/// swapped channels, flipped rows and shifted columns all show.
inline imaging::Image makePattern(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(w > 1 ? x * 255 / (w - 1) : 200);
            p[1] = static_cast<std::uint8_t>(h > 1 ? y * 255 / (h - 1) : 100);
            p[2] = static_cast<std::uint8_t>((x * 37 + y * 91 + 13) & 0xFF);
        }
    return img;
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Writes `img` as a binary PPM.
inline void writePpm(const std::string& path, const imaging::Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.width << ' ' << img.height << "\n255\n";
    for (int y = 0; y < img.height; ++y)
        out.write(reinterpret_cast<const char*>(img.row(y)), img.width * 3);
}

/// Writes a w x h RGBA PAM whose alpha runs through 0 to 255 (fully
/// transparent and fully opaque pixels included).
inline void writePamWithAlpha(const std::string& path, int w, int h) {
    const imaging::Image img = makePattern(w, h);
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = img.row(y) + 3 * x;
            const int i = y * w + x;
            const std::uint8_t a = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : (i * 53) & 0xFF);
            const char px[4] = {static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2]),
                                static_cast<char>(a)};
            out.write(px, 4);
        }
}

/// Writes a w x h 16-bit PPM whose samples sit near the rounding edges of
/// the 8-bit reduction.
inline void writePpm16(const std::string& path, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << ' ' << h << "\n65535\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int base = ((x * 29 + y * 67 + c * 101) % 255) * 257;
                const int v = std::min(65535, base + ((x + y + c) % 3 == 0 ? 128 : (x + c) % 3 == 1 ? 129 : 127));
                const char be[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
                out.write(be, 2);
            }
}

inline bool haveConvert() {
    static const bool present = platform::runAndWait("convert", {"-version"}) == 0;
    return present;
}

/// Runs ImageMagick's convert with `args`; true when it succeeded.
inline bool convert(const std::vector<std::string>& args) { return platform::runAndWait("convert", args) == 0; }

/// Parses a binary 8-bit PPM.
inline std::optional<imaging::Image> parsePpm(const Bytes& b) {
    std::string text(b.begin(), b.end());
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255)
        return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
    imaging::Image img = imaging::Image::rgb(w, h);
    if (b.size() < start + img.pixels.size())
        return std::nullopt;
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(start), img.pixels.size(), img.pixels.begin());
    return img;
}

/// ImageMagick's decode of the first frame of `path`, alpha laid over
/// white, 8 bits per sample, rows turned upright (ImageMagick keeps a TGA
/// bottom-left origin as metadata only).
inline std::optional<imaging::Image> referenceDecode(const std::string& path, const std::string& scratch) {
    if (!convert({path + "[0]", "-auto-orient", "-background", "white", "-alpha", "remove", "-alpha", "off", "-depth", "8",
                  "ppm:" + scratch}))
        return std::nullopt;
    return parsePpm(readFile(scratch));
}

/// Same size and every sample within `tolerance`; names the first
/// difference otherwise.
inline ::testing::AssertionResult samePixels(const imaging::Image& got, const imaging::Image& want, int tolerance = 0) {
    if (got.width != want.width || got.height != want.height || got.bitsPerPixel != 24)
        return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << "/" << got.bitsPerPixel
                                             << " instead of " << want.width << "x" << want.height;
    int worst = 0;
    std::ostringstream first;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width * 3; ++x) {
            const int d = std::abs(got.row(y)[x] - want.row(y)[x]);
            if (d > tolerance && worst <= tolerance)
                first << "pixel (" << x / 3 << "," << y << ") channel " << x % 3 << ": "
                      << int(got.row(y)[x]) << " instead of " << int(want.row(y)[x]);
            worst = std::max(worst, d);
        }
    if (worst > tolerance)
        return ::testing::AssertionFailure() << first.str() << " (largest difference " << worst << ")";
    return ::testing::AssertionSuccess();
}

/// One fixture ImageMagick makes from a source picture made in code.
struct ConformanceCase {
    const char* name;
    const char* source;            ///< "rgb", "rgba" (alpha 0 to 255) or "rgb16"
    std::vector<std::string> args; ///< options between the source and the output
    const char* output;            ///< ImageMagick output, e.g. "BMP3:out.bmp"
    int tolerance = 0;
    int width = 17;
    int height = 9;
};

inline void PrintTo(const ConformanceCase& c, std::ostream* os) { *os << c.name; }

inline std::string caseName(const ::testing::TestParamInfo<ConformanceCase>& info) { return info.param.name; }

/// Makes the fixture in `folder`; the path of the file written, or empty.
inline std::string makeFixture(const std::string& folder, const ConformanceCase& c) {
    const std::string source = folder + "/source." + (std::string(c.source) == "rgba" ? "pam" : "ppm");
    if (std::string(c.source) == "rgba")
        writePamWithAlpha(source, c.width, c.height);
    else if (std::string(c.source) == "rgb16")
        writePpm16(source, c.width, c.height);
    else
        writePpm(source, makePattern(c.width, c.height));
    std::vector<std::string> args{source};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string output = c.output;
    const auto colon = output.find(':');
    const std::string prefix = colon == std::string::npos ? "" : output.substr(0, colon + 1);
    const std::string name = colon == std::string::npos ? output : output.substr(colon + 1);
    args.push_back(prefix + folder + "/" + name);
    return convert(args) ? folder + "/" + name : std::string();
}

/// Decodes the case's fixture with `read` and with ImageMagick and compares.
template <typename Reader>
void expectMatchesReference(const std::string& folder, const ConformanceCase& c, Reader read) {
    const std::string path = makeFixture(folder, c);
    ASSERT_FALSE(path.empty()) << "ImageMagick could not make the fixture";
    const Bytes bytes = readFile(path);
    const auto got = read(bytes);
    ASSERT_TRUE(got) << imaging::errorMessage(imaging::lastError());
    EXPECT_EQ(imaging::lastError(), imaging::Error::None);
    const auto want = referenceDecode(path, folder + "/reference.ppm");
    ASSERT_TRUE(want) << "ImageMagick could not decode the fixture";
    EXPECT_TRUE(samePixels(*got, *want, c.tolerance));
}

/// Writes pictures of several shapes (row padding, a single pixel) with
/// `write`, reads them back with `read` and with ImageMagick: both must give
/// the pixels written.
template <typename Write, typename Read>
void expectRoundTrips(const std::string& extension, Write write, Read read) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3, 2}, {1, 1}, {5, 3}, {17, 9}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const imaging::Image img = makePattern(w, h);
        auto dest = imaging::Dest::openMemory();
        const std::uint64_t n = write(*dest, img);
        ASSERT_GT(n, 0u) << imaging::errorMessage(imaging::lastError());
        EXPECT_EQ(n, dest->size());
        EXPECT_EQ(imaging::lastError(), imaging::Error::None);
        const auto back = read(dest->memory());
        ASSERT_TRUE(back) << imaging::errorMessage(imaging::lastError());
        EXPECT_TRUE(samePixels(*back, img));
        if (haveConvert()) {
            testing_support::TempDir dir;
            writeFile(dir.file("out." + extension), dest->memory());
            const auto ref = referenceDecode(dir.file("out." + extension), dir.file("ref.ppm"));
            ASSERT_TRUE(ref) << "ImageMagick cannot read what was written";
            EXPECT_TRUE(samePixels(*ref, img));
        }
    }
}

/// Pictures no encoder may accept: wrong depth, rows shorter than the width,
/// too few pixels, no size.
template <typename Write>
void expectRefusesBadPictures(Write write) {
    imaging::Image oneBit = makePattern(8, 2);
    oneBit.bitsPerPixel = 1;
    imaging::Image shortRows = makePattern(4, 2);
    shortRows.stride = 6;
    imaging::Image fewPixels = makePattern(4, 2);
    fewPixels.pixels.resize(20);
    const imaging::Image empty;
    for (const imaging::Image* img : std::vector<const imaging::Image*>{&oneBit, &shortRows, &fewPixels, &empty}) {
        auto dest = imaging::Dest::openMemory();
        EXPECT_EQ(write(*dest, *img), 0u);
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
        EXPECT_TRUE(dest->failed()) << "a refused picture must not be committed";
    }
}

} // namespace codec_test
