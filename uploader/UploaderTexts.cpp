/*
 * Builds the texts that carry a value by joining fixed wording with names or numbers, and converts
 * line ends for display. Each function depends on its arguments and constants alone and returns a
 * new string, so calls need no order.
 */
#include "uploader/UploaderTexts.h"

#include <charconv>

namespace tessaport::texts {

std::string SignedInAs(const std::string& userName) {
    return "Signed in as " + userName;
}

std::string UploadingFile(std::size_t number, std::size_t count) {
    return "Uploading image file: " + std::to_string(number) + " of " + std::to_string(count);
}

std::string TotalBytesToSend(std::uint64_t bytes) {
    // to_chars ignores the locale: a German desktop still gets "3.00 MB",
    // as the program has always shown.
    char buffer[64];
    const double megabytes = static_cast<double>(bytes) / 1048576.0;
    // The largest 64-bit count gives "17592186044416.00", 17 characters, so the buffer is always
    // long enough. to_chars adds no terminating zero; the string must end at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, megabytes, std::chars_format::fixed, 2);
    return std::string(kTotalBytes) + std::string(buffer, result.ptr) + " MB";
}

std::string UploadedOf(std::size_t received, std::size_t listed) {
    return std::to_string(received) + " of " + std::to_string(listed) + " image files uploaded successfully";
}

std::string GetInfoFailed(const std::string& errorText) {
    return "Method 'getInfo' method.\r\n " + errorText;
}

std::string ForDisplay(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the '\r' of a pair goes: "a\r\nb" becomes "a\nb", while a lone '\r' stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

} // namespace tessaport::texts
