#pragma once
// What a photo says about the moment and the camera it was taken with, as
// its metadata holds it (texts as stored, not yet parsed): EXIF
// DateTimeOriginal, XMP photoshop:DateCreated and the EXIF camera model.
// Only the header parts holding metadata are read, never the pixels; the
// EXIF block goes through the checked reader of the product's EXIF copies
// and the XMP packet is searched, not parsed (parsing a packet changes the
// XMP library's process-wide namespaces).

#include <optional>
#include <string>

namespace imaging {

struct CaptureMetadata {
    std::string dateTimeOriginal; ///< "YYYY:MM:DD HH:MM:SS"; empty when absent
    std::string xmpDateCreated;   ///< ISO 8601 ("2021-05-06T07:08:09+01:00"); empty when absent
    std::string model;            ///< empty when absent

    /// Reads the picture at `path` (UTF-8), a JPEG, PNG, TIFF, WebP, HEIC or
    /// AVIF by its content; nothing when it is none of them or its metadata
    /// cannot be read. A picture without metadata gives empty texts.
    static std::optional<CaptureMetadata> read(const std::string& path);
};

} // namespace imaging
