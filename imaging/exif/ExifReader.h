#pragma once
// The EXIF tags of one picture, read from the APP1 segment of a JPEG file.
// The reader keeps what it read: the source may go away afterwards.
//
// Hostile blocks: the TIFF structure is walked and bounds-checked before
// exiv2 parses it, and every exiv2 failure is caught here; a block that does
// not pass yields no reader, as if the file had no EXIF at all.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imaging {

struct ExifContent;

class ExifReader {
public:
    /// The EXIF of the JPEG in `jpeg`; nullptr when there is none (last error
    /// None) or it is unusable (Corrupt) or the data is not a JPEG.
    static std::unique_ptr<ExifReader> fromJpeg(std::span<const std::uint8_t> jpeg);
    /// Reads a TIFF structure (an APP1 payload after "Exif\0\0").
    static std::unique_ptr<ExifReader> fromTiff(std::span<const std::uint8_t> tiff);

    ~ExifReader();
    ExifReader(const ExifReader&) = delete;
    ExifReader& operator=(const ExifReader&) = delete;

    /// The value of `tag` in the first IFD of `ifdMask` (ExifIfdMask) that
    /// has it, as text: ASCII without its terminating zero, numbers in
    /// decimal separated by spaces, rationals as "72/1".
    std::optional<std::string> getString(std::uint16_t tag, unsigned ifdMask) const;
    /// The embedded JPEG thumbnail; empty when there is none.
    std::vector<std::uint8_t> thumbnail() const;
    /// True when the block was in Motorola (big-endian) order.
    bool bigEndian() const;
    /// How many tags were read.
    std::size_t tagCount() const;

    /// The tag set, for ExifWriter.
    const ExifContent& content() const { return *content_; }

private:
    ExifReader();
    std::unique_ptr<ExifContent> content_;
};

} // namespace imaging
