#pragma once
// When and with which camera a photo was taken, for the rename tokens
// [TYMD], [THMS] and [CAM] and for numbering pictures in the order they
// were taken.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A moment as a camera's clock recorded it (local time, no zone).
struct CaptureTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const CaptureTime&) const = default;
};

struct CaptureDetails {
    /// EXIF DateTimeOriginal, else XMP photoshop:DateCreated, else the
    /// file's modification time; nothing when none can be read.
    std::optional<CaptureTime> taken;
    /// The camera model made safe for a file name; empty when unknown.
    std::string camera;

    /// Reads the photo at `path` (only its metadata and its file times).
    static CaptureDetails read(const std::string& path);

    /// "YYYY:MM:DD HH:MM:SS" as EXIF stores it; nothing for a blank or
    /// impossible date (cameras without a set clock write zeros).
    static std::optional<CaptureTime> parseExifTime(std::string_view text);
    /// ISO 8601 as XMP stores it: "YYYY", "YYYY-MM", "YYYY-MM-DD", with
    /// "Thh:mm", ":ss", fractions and a zone after it; the time as written.
    static std::optional<CaptureTime> parseXmpTime(std::string_view text);
    /// A model name as a file name may hold it: characters that file
    /// systems or the rename rules refuse ([ ] / \ : > < ? * " | and
    /// control characters) become "-", runs of blanks one blank, blanks and
    /// dots at the ends go, at most 64 bytes (never cutting a character).
    static std::string safeCameraName(std::string_view model);
};

} // namespace engine
