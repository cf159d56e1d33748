#pragma once
// Carries a source picture's EXIF block over to the next JPEG write: the
// block is built from the source file and queued as an APP1 marker with the
// imaging library; the next JPEG, WebP or AVIF write on this thread emits it
// (WebP and AVIF with orientation 1, their pixels being written upright) and
// the writer of the picture clears the queue afterwards. Reading never creates
// or changes a file. A source without EXIF queues nothing. JPEG, WebP and
// HEIF sources have EXIF blocks; a HEIF source's comes with orientation 1,
// as its pixels are read turned already.

#include <cstdint>
#include <string>

namespace engine {
class SourcePicture;
}

class CExif {
public:
    /// The description tag written into copied blocks.
    static constexpr std::uint16_t kDescriptionTag = 250;
    /// Its 20 characters, stored without a terminating zero.
    static constexpr const char* kDescription = "The New Description!";
    static constexpr std::uint16_t kOrientationTag = 274;

    /// Queues the EXIF block of `source` with the description tag added.
    /// True when a block was queued.
    static bool CopyExifWithDescription(engine::SourcePicture& source);
    /// Queues the EXIF block of `source` with the 16-bit value of `tag` set
    /// to `value`, in the block's own byte order; value 0, or a block
    /// without the tag, queues the block unchanged. True when queued.
    static bool CopyExifSetOrientation(engine::SourcePicture& source, std::uint16_t tag, int value);
    /// The tag's value as a number (leading decimal digits of its text, with
    /// an optional sign); 0 when there is no EXIF, no such tag or no digits.
    static int ReadExifNumber(engine::SourcePicture& source, std::uint16_t tag);

    /// The same for the picture at `path` (UTF-8), opened for the call.
    static bool CopyExifWithDescription(const std::string& sourcePath);
    static bool CopyExifSetOrientation(const std::string& sourcePath, std::uint16_t tag, int value);
    static int ReadExifNumber(const std::string& path, std::uint16_t tag);
};
