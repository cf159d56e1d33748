#pragma once
// ICC profiles in JPEG files: APP2 segments that start with "ICC_PROFILE\0",
// a sequence number and the segment count, and hold the profile in order,
// split over as many segments as it needs.

#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarker.h"

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

inline constexpr int kJpegApp2 = 0xE2;

/// The profile of the file whose header this is; empty when it has none or
/// its segments are missing, repeated or disagree on their count.
std::vector<std::uint8_t> readJpegIccProfile(const JpegHeader& header);

/// The APP2 markers that carry `profile`; empty when it is empty or too
/// large for 255 segments.
std::vector<JpegMarker> jpegIccMarkers(std::span<const std::uint8_t> profile);

/// True for an APP2 marker that carries part of an ICC profile.
bool isJpegIccMarker(int code, std::span<const std::uint8_t> payload);

} // namespace imaging
