/*
 * Turns a rename mask into one new file name per picture, along with the reason for each refusal
 * and a verdict on the whole set. The counter's texts and the rules about the mask itself are
 * settled once. The pictures are then walked in counting order, each taking a fresh copy of the
 * mask through token replacement, extension, case and checks. The running counter is the one value
 * carried from name to name, so the walking order decides who gets which number. Results are
 * stored by list index, and one refusal makes the set unusable while the remaining names are still
 * computed.
 */
#include "engine/BuildNewNames.h"

#include "engine/OutputNaming.h"
#include "platform/registry/Utf16.h"
#include "settings/LoadLocalizedString.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace engine {

namespace {

// The brackets also catch what token replacement leaves behind: a mistyped "[X]" or a lower-case
// "[n]" stays in the name and is refused here.
constexpr std::string_view kRefusedCharacters = "[]/\\:><?";
// A name may hold 259 characters; Linux file systems take 255 bytes of UTF-8
// per name (NAME_MAX), the tighter bound, since a character never takes
// fewer bytes than UTF-16 units. A longer name could only fail its rename.
constexpr std::size_t kMaxNameUnits = 259;
constexpr std::size_t kMaxNameBytes = 255;
constexpr int kMaxDigits = 9;

std::tm localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string formatTime(const std::tm& when, const char* format) {
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, format, &when);
    return std::string(text, n);
}

// Plain ASCII ranges, independent of the locale: the bytes of a multi-byte UTF-8 character match
// neither range, so changing case cannot break one.
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char toUpper(char c) {
    return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string asciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), toLower);
    return text;
}

// Replaces every `token` from the start of the text; the search goes on
// after each inserted text, so what was inserted is never searched again.
template <typename Replacement> void replaceAll(std::string& text, std::string_view token, Replacement next) {
    std::size_t from = 0;
    while ((from = text.find(token, from)) != std::string::npos) {
        // Called once per occurrence, which the counter relies on to advance for every [C].
        const std::string value = next();
        text.replace(from, token.size(), value);
        from += value.size();
    }
}

void applyCase(std::string& name, RenameCase caseChoice) {
    switch (caseChoice) {
    case RenameCase::AllLower:
        std::transform(name.begin(), name.end(), name.begin(), toLower);
        break;
    // Covers the extension too, undoing the lower case renameParts gave it: "img.jpg" becomes
    // "IMG.JPG".
    case RenameCase::AllUpper:
        std::transform(name.begin(), name.end(), name.begin(), toUpper);
        break;
    case RenameCase::FirstUpper:
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = i == 0 ? toUpper(name[i]) : toLower(name[i]);
        break;
    case RenameCase::Unchanged:
        break;
    }
}

// Bytes below a blank and DEL: a line break or a tab in a file name breaks
// every list that shows it.
bool hasControlCharacter(std::string_view name) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, hence
    // below 0x20, and accented names would be refused.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool isBlank(std::string_view mask) {
    return mask.find_first_not_of(" \t") == std::string_view::npos;
}

constexpr std::string_view kTakenDate = "[TYMD]";
constexpr std::string_view kTakenTime = "[THMS]";
constexpr std::string_view kCamera = "[CAM]";

// Must list every token BuildNewNames replaces; with one left out, a mask using only that token
// would be refused for several pictures.
bool hasToken(std::string_view mask) {
    for (std::string_view token : {"[N]", "[YMD]", "[HMS]", "[C]", "[TYMD]", "[THMS]", "[CAM]"})
        if (mask.find(token) != std::string_view::npos)
            return true;
    return false;
}

std::string twoDigitFields(int a, int b, int c, const char* format) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, a, b, c);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// The order the counter counts the pictures in.
std::vector<std::size_t> counterOrder(std::size_t count, const RenameCaptures& captures) {
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    if (!captures.takenOrder)
        return order;
    const auto takenOf = [&captures](std::size_t i) {
        return i < captures.details.size() ? captures.details[i].taken : std::nullopt;
    };
    // Stability keeps list order among equal moments and among undated pictures. Taken at 10:05,
    // undated and 09:00, three pictures are counted in the order 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&takenOf](std::size_t a, std::size_t b) {
        const auto ta = takenOf(a);
        const auto tb = takenOf(b);
        if (ta && tb)
            return *ta < *tb;
        return ta.has_value() && !tb.has_value();
    });
    return order;
}

// The title and lower-cased extension the rename masks use: unlike output
// naming, a name without a dot is all title and has no extension.
struct NameParts {
    std::string title;
    std::string extension;
};

// Only the last dot divides: "a.tar.GZ" gives "a.tar" and "gz", and ".cfg" gives an empty title
// and "cfg".
NameParts renameParts(const std::string& path) {
    const std::string fileName = splitPath(path).fileName;
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return {fileName, {}};
    return {fileName.substr(0, dot), asciiLower(fileName.substr(dot + 1))};
}

} // namespace

std::string renameErrorName() {
    return settings::LoadLocalizedString(settings::strings::kRenameErrorName);
}

std::string renameDuplicateName() {
    return settings::LoadLocalizedString(settings::strings::kRenameDuplicateName);
}

long long leadingNumber(std::string_view text) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        const int digit = c - '0';
        // Tested before multiplying, so the sum cannot overflow. At 922337203685477580 a further 7
        // still fits and gives exactly the maximum, while an 8 saturates.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

bool needsCaptureDetails(std::string_view mask, bool takenOrder) {
    return takenOrder || mask.find(kTakenDate) != std::string_view::npos ||
           mask.find(kTakenTime) != std::string_view::npos || mask.find(kCamera) != std::string_view::npos;
}

NewNames BuildNewNames(const std::vector<std::string>& pictures, std::string_view mask, RenameCase caseChoice,
                       const RenameCounter& counter, const RenameClock& now) {
    // Without captures, [TYMD], [THMS] and [CAM] become empty text and the counter follows list
    // order.
    return BuildNewNames(pictures, mask, caseChoice, counter, RenameCaptures{}, now);
}

NewNames BuildNewNames(const std::vector<std::string>& pictures, std::string_view mask, RenameCase caseChoice,
                       const RenameCounter& counter, const RenameCaptures& captures, const RenameClock& now) {
    // Cut before parsing: "123456789" starts at 12345678, and a step of "125" counts as 12. A sign
    // or leading blank gives 0, so neither number is ever negative.
    const long long start = leadingNumber(std::string_view(counter.start).substr(0, 8));
    const long long step = leadingNumber(std::string_view(counter.step).substr(0, 2));
    // A negative width would turn into a huge one in the unsigned padding comparison below.
    const int digits = std::clamp(counter.digits, 0, kMaxDigits);
    const bool blankMask = isBlank(mask);
    const bool duplicates = pictures.size() > 1 && !hasToken(mask);

    NewNames result;
    result.names.resize(pictures.size());
    result.refusals.resize(pictures.size(), RenameRefusal::None);
    std::optional<long long> running;
    for (const std::size_t index : counterOrder(pictures.size(), captures)) {
        const std::string& picture = pictures[index];
        const NameParts parts = renameParts(picture);
        // Read once per picture, so [YMD] and [HMS] in one name agree even across midnight.
        const std::tm when = now ? now() : localNow();
        const CaptureDetails none;
        const CaptureDetails& own = index < captures.details.size() ? captures.details[index] : none;

        std::string name(mask);
        replaceAll(name, kTakenDate, [&] {
            return own.taken ? twoDigitFields(own.taken->year, own.taken->month, own.taken->day, "%04d%02d%02d")
                             : std::string();
        });
        replaceAll(name, kTakenTime, [&] {
            return own.taken
                       ? twoDigitFields(own.taken->hour, own.taken->minute, own.taken->second, "%02d%02d%02d")
                       : std::string();
        });
        replaceAll(name, kCamera, [&] { return own.camera; });
        // Later passes still search the inserted title: "a[C]" as a title takes a counter value,
        // whereas "[TYMD]" in one stays and is refused for its brackets.
        replaceAll(name, "[N]", [&] { return parts.title; });
        replaceAll(name, "[YMD]", [&] { return formatTime(when, "%Y%m%d"); });
        replaceAll(name, "[HMS]", [&] { return formatTime(when, "%H%M%S"); });
        // Each occurrence takes a value: "[C]_[C]" from 1 by 1 gives "001_002", then "003_004" for
        // the next picture. The running value can only be 0 when the start is 0, so reloading it
        // changes nothing.
        replaceAll(name, "[C]", [&] {
            if (!running || *running == 0)
                running = start;
            const long long value = *running;
            *running += step;
            std::string text = std::to_string(value);
            // Pads but never cuts: with three digits 7 becomes "007" and 1000 stays. The test also
            // keeps the unsigned subtraction from wrapping.
            if (text.size() < static_cast<std::size_t>(digits))
                text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
            return text;
        });
        // The dot is added even without an extension, so the name is never empty and front() below
        // is valid.
        name += '.' + parts.extension;
        applyCase(name, caseChoice);

        // Taken before this picture's own checks can clear the flag; it speaks of pictures earlier
        // in counting order.
        const bool earlierFailed = !result.accepted;
        RenameRefusal refusal = RenameRefusal::None;
        // A dot starts a hidden name on this system; a trailing one is kept.
        // An empty mask is refused as such, its name shown as computed.
        if (name.find_first_of(kRefusedCharacters) != std::string::npos)
            refusal = RenameRefusal::Character;
        else if (name.front() == '.' && !blankMask)
            refusal = RenameRefusal::StartsWithDot;
        else if (hasControlCharacter(name))
            refusal = RenameRefusal::ControlCharacter;
        if (refusal != RenameRefusal::None) {
            name = renameErrorName();
            result.accepted = false;
        }
        // Either limit can be the one that trips: 90 three-byte characters pass as 90 units but
        // take 270 bytes.
        if (platform::utf16::length(name) > kMaxNameUnits || name.size() > kMaxNameBytes) {
            // After an earlier failure a name that is merely too long is shown as computed, though
            // its refusal is still recorded.
            if (!earlierFailed)
                name = renameErrorName();
            result.accepted = false;
            if (refusal == RenameRefusal::None)
                refusal = RenameRefusal::TooLong;
        }
        if (blankMask) {
            result.accepted = false;
            refusal = RenameRefusal::BlankMask;
        }
        // Comes last and so overrides the other reasons: a blank mask over several pictures ends
        // as NoToken, and BlankMask remains only for a single picture.
        if (duplicates) {
            name = renameDuplicateName();
            result.accepted = false;
            refusal = RenameRefusal::NoToken;
        }
        // Stored under the list index, not the loop's position, which differs when counting by
        // capture time.
        result.names[index] = std::move(name);
        result.refusals[index] = refusal;
    }
    return result;
}

} // namespace engine
