#pragma once
// The search for the highest JPEG quality that keeps a picture under a size
// limit. The encoding is handed in, so the search itself has no I/O.

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

/// Encoded size in bytes of the picture at a quality, or nullopt when the
/// encoding failed.
using EncodedSizeAt = std::function<std::optional<std::uint64_t>(int quality)>;

/// Runs the search starting at `quality` (the caller passes 100) for a
/// picture of `rawSize` bytes (width x height x 3). Returns `rawSize` when it
/// is below `limit` (fits at the start quality without probing), the
/// quality-0 size when even that exceeds the limit (cannot fit; also when
/// encoding fails), else 0. `quality` ends on the quality to write with;
/// it may leave 0..100 after ten rounds and is then clamped by the encoder.
std::uint64_t searchJpegQuality(std::uint64_t limit, std::uint64_t rawSize, std::int32_t& quality,
                                const EncodedSizeAt& encodedSize);

} // namespace engine
