#pragma once
// The thumbnail the upload window shows for the picture being sent.

#include "imaging/Image.h"

#include <cstdint>
#include <optional>
#include <string>

/// Largest file decoded for a thumbnail; a larger one is uploaded without.
inline constexpr std::uint64_t kMaxThumbnailFileBytes = 64ull * 1024 * 1024;

/// A `W` x `H` 24-bit picture: black, with `path`'s picture fitted and
/// centred on it. nullopt when the file is no ordinary file, larger than
/// kMaxThumbnailFileBytes, not a picture by its content (only its head and
/// tail are read to tell) or does not decode (it is still uploaded), or the
/// box is empty. A JPEG is decoded at the smallest scale that covers the
/// box. Runs on the upload worker.
std::optional<imaging::Image> MakeThumbnail(const std::string& path, int W, int H);
