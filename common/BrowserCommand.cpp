/*
 * Turns a registered command line into a program and its argument list. Split cuts the text into
 * words first, and only then does FromCommandLine have substitute put the address into each
 * argument. That order keeps an address with blanks or quotes inside one argument, because the
 * result is not split again.
 */
#include "common/BrowserCommand.h"

namespace common {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isAddressCode(char c) {
    switch (c) {
    case '1':
    case 'l':
    case 'L':
    case 's':
    case 'u':
    case 'U':
    case 'f':
    case 'F':
        return true;
    default:
        return false;
    }
}

// Puts the address in place of its placeholders; true when there was one.
bool substitute(std::string& word, const std::string& address) {
    // Built apart from word, so a "%1" or "%%" inside the address is not expanded again. "%%1"
    // becomes "%1", while an unknown code such as "%i" and a lone final '%' are copied unchanged.
    std::string out;
    bool found = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size()) {
            const char code = word[i + 1];
            if (code == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            if (isAddressCode(code)) {
                out += address;
                found = true;
                ++i;
                continue;
            }
        }
        out.push_back(word[i]);
    }
    word = std::move(out);
    return found;
}

} // namespace

std::vector<std::string> BrowserCommand::Split(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '\\' && i + 1 < commandLine.size() &&
                (commandLine[i + 1] == '"' || commandLine[i + 1] == '\\')) {
                word.push_back(commandLine[++i]);
            } else if (c == '"') {
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            // Set at the opening quote, so "" still yields an empty word; a"b c"d becomes the one
            // word ab cd.
            inWord = true;
        } else if (isBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            // The moved-from string has an unspecified value, so it is emptied before reuse.
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::optional<BrowserCommand> BrowserCommand::FromCommandLine(std::string_view commandLine,
                                                              const std::string& address) {
    std::vector<std::string> words = Split(commandLine);
    if (words.empty() || words.front().empty())
        return std::nullopt;
    BrowserCommand command;
    command.program = std::move(words.front());
    bool placed = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // substitute stands left of || so that it runs on each argument, even after an earlier one
        // held a placeholder.
        placed = substitute(words[i], address) || placed;
        command.args.push_back(std::move(words[i]));
    }
    if (!placed)
        command.args.push_back(address);
    return command;
}

} // namespace common
