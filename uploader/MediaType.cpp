/*
 * Tells a picture's media type from a few bytes at both ends of the file, without decoding it.
 * mediaTypeOfFile reads the two pieces and passes them to mediaTypeOf, which tries the formats in
 * turn and returns at the first match. The tests run from distinct signatures to looser header
 * checks, and that order decides what an ambiguous file is called.
 */
#include "uploader/MediaType.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaport {

namespace {

// Enough for the header checks below, which look no further than byte 17.
constexpr std::size_t kHeadBytes = 32;
constexpr std::size_t kTailBytes = 26;
constexpr char kOctetStream[] = "application/octet-stream";

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Reads low byte first, so 0x80 0x02 gives 640. There is no bounds check: callers test the length
// first.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool isBmp(std::span<const std::uint8_t> h) {
    if (!startsWith(h, {'B', 'M'}) || h.size() < 18)
        return false;
    // The top byte is widened before the shift, because moving a value of 128 or more up by 24
    // bits would not fit a signed int.
    const std::uint32_t infoSize =
        h[14] | (h[15] << 8) | (h[16] << 16) | (static_cast<std::uint32_t>(h[17]) << 24);
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
           infoSize == 108 || infoSize == 124;
}

bool isPcx(std::span<const std::uint8_t> h) {
    if (h.size() < 12 || h[0] != 0x0a || h[2] > 1)
        return false;
    const std::uint8_t version = h[1];
    const std::uint8_t bits = h[3];
    const bool knownVersion = version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
    const bool knownBits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    // The window's last column and row may equal its first, which is a picture one pixel wide or
    // high.
    return knownVersion && knownBits && le16(h, 8) >= le16(h, 4) && le16(h, 10) >= le16(h, 6);
}

// TGA has no signature at its start; a version 2 file ends with one, an
// older file is recognised by a plausible header.
bool isTga(std::span<const std::uint8_t> h, std::span<const std::uint8_t> tail) {
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    // sizeof counts the terminating zero, so 18 bytes are compared from offset 8, exactly up to
    // the end of the 26. A shorter tail cannot hold the footer.
    if (tail.size() == kTailBytes && std::memcmp(tail.data() + 8, kFooter, sizeof kFooter) == 0)
        return true;
    if (h.size() < 18)
        return false;
    const std::uint8_t colourMapType = h[1];
    const std::uint8_t imageType = h[2];
    const std::uint8_t bits = h[16];
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    const bool knownBits = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    const bool mapMatchesType = (imageType == 1 || imageType == 9) ? colourMapType == 1 : colourMapType <= 1;
    return knownType && knownBits && mapMatchesType && le16(h, 12) > 0 && le16(h, 14) > 0 &&
           (h[17] & 0xc0) == 0;
}

} // namespace

std::string mediaTypeOf(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
    if (startsWith(head, {0xff, 0xd8, 0xff}))
        return "image/jpeg";
    if (startsWith(head, {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}))
        return "image/png";
    if (startsWith(head, {'I', 'I', 42, 0}) || startsWith(head, {'M', 'M', 0, 42}))
        return "image/tiff";
    if (isBmp(head))
        return "image/bmp";
    if (isPcx(head))
        return "image/x-pcx";
    // Stays last: the header check rests on plausible values alone and could claim files that a
    // signature identifies better.
    if (isTga(head, tail))
        return "image/x-tga";
    return kOctetStream;
}

std::string mediaTypeOfFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0)
        return kOctetStream;
    const auto size = static_cast<std::size_t>(info.st_size);
    std::array<std::uint8_t, kHeadBytes> head{};
    std::array<std::uint8_t, kTailBytes> tail{};
    const ssize_t headRead = ::pread(fd, head.data(), std::min(size, head.size()), 0);
    const std::size_t tailWanted = std::min(size, tail.size());
    // Starts at 74 for a file of 100 bytes. One of 10 bytes is read whole from offset 0, so head
    // and tail then hold the same bytes.
    const ssize_t tailRead = ::pread(fd, tail.data(), tailWanted, static_cast<off_t>(size - tailWanted));
    if (headRead < 0 || tailRead < 0)
        return kOctetStream;
    return mediaTypeOf({head.data(), static_cast<std::size_t>(headRead)},
                       {tail.data(), static_cast<std::size_t>(tailRead)});
}

} // namespace tessaport
