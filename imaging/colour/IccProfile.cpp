/*
 * Checks a profile by its header alone, without parsing its tags, and remembers per thread the
 * size of one refused as too large.
 */
#include "imaging/colour/IccProfile.h"

#include <cstring>

namespace imaging {

namespace {

// The fixed header and the tag count that follows it.
constexpr std::size_t kMinimumSize = 132;

thread_local std::size_t tlsDroppedBytes = 0;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

} // namespace

bool iccProfileFits(std::span<const std::uint8_t> profile, int channels) {
    // The length test comes first: it keeps the reads at offsets 0, 16 and 36 inside the data.
    if (profile.size() < kMinimumSize || bigEndian32(profile.data()) != profile.size() ||
        std::memcmp(profile.data() + 36, "acsp", 4) != 0)
        return false;
    const char* space = channels == 3 ? "RGB " : channels == 1 ? "GRAY" : nullptr;
    return space && std::memcmp(profile.data() + 16, space, 4) == 0;
}

bool iccProfileSizeAllowed(std::size_t bytes) {
    if (bytes <= kMaxIccProfileBytes)
        return true;
    tlsDroppedBytes = bytes;
    return false;
}

bool keepIccProfile(std::span<const std::uint8_t> profile, int channels) {
    // Size goes first, so an oversized profile is noted even when its header would not fit either.
    return iccProfileSizeAllowed(profile.size()) && iccProfileFits(profile, channels);
}

std::size_t droppedIccProfileBytes() {
    const std::size_t bytes = tlsDroppedBytes;
    tlsDroppedBytes = 0;
    return bytes;
}

} // namespace imaging
