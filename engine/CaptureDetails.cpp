/*
 * Finds out when a picture was taken and with which camera. The time comes from the first source
 * that yields a plausible one: the EXIF original date, the XMP creation date, then the file's
 * modification time. The parsers return nothing for text they cannot accept, which is what lets
 * read move on to the next source. The camera name comes from the metadata alone and is stripped
 * of path separators, wildcards and control characters.
 */
#include "engine/CaptureDetails.h"

#include "imaging/metadata/CaptureMetadata.h"

#include <ctime>
#include <sys/stat.h>

namespace engine {

namespace {

constexpr std::size_t kMaxCameraBytes = 64;

// Reads `count` digits at `pos` into `out`; false when they are not all digits.
bool digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    // Text that is too short fails here instead of being read past its end.
    if (pos + count > text.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Refuses zeroed dates such as 0000:00:00. Hour, minute and second need no lower bound because
// digits never yields a negative number; second 60 allows for a leap second.
bool plausible(const CaptureTime& t) {
    return t.year >= 1800 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 &&
           t.minute <= 59 && t.second <= 60;
}

std::optional<CaptureTime> modificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local))
        return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    return CaptureTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

} // namespace

std::optional<CaptureTime> CaptureDetails::parseExifTime(std::string_view text) {
    CaptureTime t;
    // Only the digits are checked, not the separators, so 2024:05:01 and 2024-05-01 both pass.
    if (!digits(text, 0, 4, t.year) || !digits(text, 5, 2, t.month) || !digits(text, 8, 2, t.day))
        return std::nullopt;
    // The time may be blank (spaces) where the camera knew only the date.
    if (text.size() >= 19 && !(digits(text, 11, 2, t.hour) && digits(text, 14, 2, t.minute) &&
                               digits(text, 17, 2, t.second)))
        t.hour = t.minute = t.second = 0;
    if (!plausible(t))
        return std::nullopt;
    return t;
}

std::optional<CaptureTime> CaptureDetails::parseXmpTime(std::string_view text) {
    // Month and day start at 1 so that a shortened date stays plausible: "2024" becomes 1 January
    // 2024 at midnight.
    CaptureTime t{0, 1, 1, 0, 0, 0};
    if (!digits(text, 0, 4, t.year))
        return std::nullopt;
    if (text.size() > 4) {
        if (text[4] != '-' || !digits(text, 5, 2, t.month))
            return std::nullopt;
        if (text.size() > 7 && (text[7] != '-' || !digits(text, 8, 2, t.day)))
            return std::nullopt;
        if (text.size() > 10 && text[10] == 'T') {
            // Minutes must follow the hour, but seconds may be absent. Whatever comes after the
            // seconds is ignored, so 10:30:15+02:00 stays 10:30:15 with no shift of zone.
            if (!digits(text, 11, 2, t.hour) || text.size() < 16 || text[13] != ':' ||
                !digits(text, 14, 2, t.minute))
                return std::nullopt;
            if (text.size() > 16 && text[16] == ':' && !digits(text, 17, 2, t.second))
                return std::nullopt;
        }
    }
    if (!plausible(t))
        return std::nullopt;
    return t;
}

std::string CaptureDetails::safeCameraName(std::string_view model) {
    std::string out;
    for (const char c : model) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, which keeps UTF-8 names whole.
        const bool refused =
            (u < 0x20 && c != '\t') || u == 0x7F || std::string_view("[]/\\:><?*\"|").find(c) != std::string_view::npos;
        const char put = refused ? '-' : (c == '\t' ? ' ' : c);
        // Drops leading spaces and folds runs into one, tabs included since they are spaces by
        // now.
        if (put == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += put;
    }
    const auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    while (!out.empty() && trimmed(out.back()))
        out.pop_back();
    std::size_t first = 0;
    while (first < out.size() && trimmed(out[first]))
        ++first;
    out.erase(0, first);
    // A three-byte character at bytes 63 to 65 makes the cut step back from 64 to 63. Cutting can
    // expose a new trailing space or dot, hence the second trim.
    if (out.size() > kMaxCameraBytes) {
        std::size_t cut = kMaxCameraBytes;
        // Back to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
        while (!out.empty() && trimmed(out.back()))
            out.pop_back();
    }
    return out;
}

CaptureDetails CaptureDetails::read(const std::string& path) {
    CaptureDetails d;
    if (const auto m = imaging::CaptureMetadata::read(path)) {
        d.taken = parseExifTime(m->dateTimeOriginal);
        // Reached when the EXIF date is absent, malformed or implausible.
        if (!d.taken)
            d.taken = parseXmpTime(m->xmpDateCreated);
        d.camera = safeCameraName(m->model);
    }
    if (!d.taken)
        d.taken = modificationTime(path);
    return d;
}

} // namespace engine
