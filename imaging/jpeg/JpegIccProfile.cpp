/*
 * Converts between a whole ICC profile and the numbered APP2 segments that carry it. Reading sorts
 * the segments by sequence number and joins them only when the set is complete; writing cuts the
 * profile into chunks and numbers them from 1. Both directions share the layout constants below
 * and report failure as an empty vector.
 */
#include "imaging/jpeg/JpegIccProfile.h"

#include <algorithm>

namespace imaging {

namespace {

constexpr char kSignature[] = "ICC_PROFILE"; // followed by its terminating zero
constexpr std::size_t kSignatureSize = sizeof kSignature;
constexpr std::size_t kHeaderSize = kSignatureSize + 2; // sequence number, count
// 65533 - 14 = 65519 profile bytes per segment.
constexpr std::size_t kChunk = kJpegMaxPayload - kHeaderSize;

} // namespace

bool isJpegIccMarker(int code, std::span<const std::uint8_t> payload) {
    // Strictly greater, so an accepted segment holds at least one profile byte; readJpegIccProfile
    // relies on this to let an empty slot mean a missing part.
    return code == kJpegApp2 && payload.size() > kHeaderSize &&
           JpegMarker::startsWith(payload, {kSignature, kSignatureSize});
}

std::vector<std::uint8_t> readJpegIccProfile(const JpegHeader& header) {
    std::vector<std::span<const std::uint8_t>> parts;
    std::size_t count = 0;
    for (const JpegSegment& s : header.segments()) {
        if (!isJpegIccMarker(s.code, s.payload))
            continue;
        const std::size_t seq = s.payload[kSignatureSize];
        const std::size_t n = s.payload[kSignatureSize + 1];
        if (n == 0 || seq == 0 || seq > n || (count != 0 && n != count))
            return {};
        count = n;
        // Allocates on the first segment only, since later ones must agree on the count.
        parts.resize(count);
        // A filled slot means the sequence number is repeated.
        if (!parts[seq - 1].empty())
            return {};
        parts[seq - 1] = s.payload.subspan(kHeaderSize);
    }
    std::vector<std::uint8_t> profile;
    for (const auto& p : parts) {
        if (p.empty())
            return {};
        profile.insert(profile.end(), p.begin(), p.end());
    }
    return profile;
}

std::vector<JpegMarker> jpegIccMarkers(std::span<const std::uint8_t> profile) {
    // Rounds up: 65519 bytes need one segment, 65520 need two, and an empty profile gives 0.
    const std::size_t count = (profile.size() + kChunk - 1) / kChunk;
    // The count and sequence number are stored in one byte each.
    if (count == 0 || count > 255)
        return {};
    std::vector<JpegMarker> markers;
    for (std::size_t i = 0; i < count; ++i) {
        const auto part = profile.subspan(i * kChunk, std::min(kChunk, profile.size() - i * kChunk));
        JpegMarker m{kJpegApp2, {}};
        m.payload.reserve(kHeaderSize + part.size());
        m.payload.insert(m.payload.end(), kSignature, kSignature + kSignatureSize);
        m.payload.push_back(static_cast<std::uint8_t>(i + 1));
        m.payload.push_back(static_cast<std::uint8_t>(count));
        m.payload.insert(m.payload.end(), part.begin(), part.end());
        markers.push_back(std::move(m));
    }
    return markers;
}

} // namespace imaging
