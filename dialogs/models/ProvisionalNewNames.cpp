/*
 * Builds one new name per picture by expanding the mask's tokens, adding the extension, applying
 * the case choice and checking the result. The counter and the failure flag run on across the
 * whole list, so the order of the pictures affects the names. A picture that fails still gets an
 * entry, which keeps names parallel to pictures, and one failure rejects the set.
 */
#include "dialogs/models/ProvisionalNewNames.h"

#include "dialogs/models/RenameOptions.h"
#include "engine/OutputNaming.h"

#include <ctime>
#include <functional>

namespace dialogs::provisional {

namespace {

void replaceAll(std::string& text, std::string_view token, const std::function<std::string()>& value) {
    std::size_t at = 0;
    while ((at = text.find(token, at)) != std::string::npos) {
        const std::string v = value();
        text.replace(at, token.size(), v);
        // Resuming after the inserted text keeps a title that itself contains "[N]" from being
        // expanded again without end.
        at += v.size();
    }
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool buildNewNames(const std::vector<std::string>& pictures, std::string_view mask, int caseControl,
                   int digits, int start, int step, std::vector<std::string>& names) {
    names.clear();
    bool accepted = true;
    bool failed = false;
    long long counter = 0;
    const bool blankMask = mask.find_first_not_of(' ') == std::string_view::npos;
    const bool anyToken =
        mask.find(kTokenName) != std::string_view::npos || mask.find(kTokenDate) != std::string_view::npos ||
        mask.find(kTokenTime) != std::string_view::npos || mask.find(kTokenCounter) != std::string_view::npos;
    for (const std::string& picture : pictures) {
        const engine::PathParts parts = engine::splitPath(picture);
        // A file name without any dot serves whole as the title and has no extension to cut.
        const bool dotless = parts.title.empty() && parts.fileName.find('.') == std::string::npos;
        const std::string title = dotless ? parts.fileName : parts.title;
        std::string extension = dotless ? std::string() : parts.extension.substr(1);
        for (char& c : extension)
            c = lower(c);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[16];
        char time[16];
        std::strftime(date, sizeof date, "%Y%m%d", &local);
        std::strftime(time, sizeof time, "%H%M%S", &local);

        std::string name(mask);
        replaceAll(name, kTokenName, [&] { return title; });
        replaceAll(name, kTokenDate, [&] { return std::string(date); });
        replaceAll(name, kTokenTime, [&] { return std::string(time); });
        // Each occurrence of the token draws the next number, even within one name: with start 1,
        // step 1 and three digits, "[C]-[C]" gives "001-002" for the first picture and "003-004"
        // for the second.
        replaceAll(name, kTokenCounter, [&] {
            if (counter == 0)
                counter = start;
            std::string v = std::to_string(counter);
            counter += step;
            if (static_cast<int>(v.size()) < digits)
                v.insert(0, static_cast<std::size_t>(digits) - v.size(), '0');
            return v;
        });
        name += "." + extension;
        // The case choice covers the extension too, so upper case undoes the lowering above:
        // "photo.jpg" becomes "PHOTO.JPG".
        if (caseControl == kCaseLower || caseControl == kCaseUpper) {
            for (char& c : name)
                c = caseControl == kCaseLower ? lower(c) : upper(c);
        } else if (caseControl == kCaseFirstUpper) {
            for (std::size_t i = 0; i < name.size(); ++i)
                name[i] = i == 0 ? upper(name[i]) : lower(name[i]);
        }

        bool ok = true;
        // Brackets are refused along with path characters, so an unknown token such as "[X]" left
        // in the text, or a title containing brackets, makes the name fail.
        if (name.find_first_of("[]/\\:><?") != std::string::npos) {
            name = "Error!";
            ok = false;
        } else if (name.size() > 259) {
            // Only when no earlier picture has failed is an overlong name replaced by the error
            // text; later ones keep their long text but are still refused.
            if (!failed)
                name = "Error!";
            ok = false;
        }
        if (blankMask)
            ok = false;
        // Without a token, nothing in the mask distinguishes the pictures, so several are refused
        // without comparing names. This runs last and replaces an earlier error text.
        if (pictures.size() > 1 && !anyToken) {
            name = "Error!Duplicate file names.";
            ok = false;
        }
        if (!ok) {
            accepted = false;
            failed = true;
        }
        names.push_back(name);
    }
    return accepted;
}

} // namespace dialogs::provisional
