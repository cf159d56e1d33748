/*
 * Moves the API key and secret from an input stream into the protected store, or deletes them from
 * it. Setting reads two lines in a fixed order, trims them, checks both formats and only then
 * stores them as one serialized entry, so refused input leaves the stored pair untouched. Prompts
 * appear only when the input is a terminal, which lets the same code read from a pipe. Each
 * failure ends the command with status 1 and a message that does not repeat what was typed.
 */
#include "uploader/CredentialsCommand.h"

#include "uploader/ApiCredentials.h"
#include "uploader/TokenStore.h"

#include <string>
#include <termios.h>
#include <unistd.h>

namespace tessaport {

namespace {

// One line without its line end, at most a few hundred bytes: the values
// are short, and a stream without line ends is not what is asked for.
bool readLine(std::FILE* in, std::string& line) {
    line.clear();
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n')
            return true;
        if (line.size() >= 512)
            return false;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line end still counts, but input that has ended gives false. An empty
    // line ended by '\n' gives true and fails later at the format check.
    return !line.empty();
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Switches the terminal's echo off for its lifetime.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::isatty(fd_) && ::tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed ahead but not yet read. If the switch fails,
            // active_ stays false and the destructor leaves the terminal alone.
            active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_)
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const { return active_; }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

int CredentialsCommand::Set(std::FILE* in, std::FILE* prompts, std::FILE* messages, TokenStore& store) {
    const bool terminal = ::isatty(::fileno(in)) != 0;
    ApiCredentials credentials;
    std::string line;
    if (terminal) {
        std::fputs("API key: ", prompts);
        std::fflush(prompts);
    }
    if (!readLine(in, line)) {
        std::fputs("tessaport: no API key was given\n", messages);
        return 1;
    }
    credentials.key = trimmed(line);
    {
        // Echo goes off before the prompt appears, so an answer typed to it is not displayed. The
        // block ends the object's life right after the read, and the early return restores the
        // terminal too.
        const EchoOff quiet(::fileno(in));
        if (terminal) {
            std::fputs("API secret (not shown): ", prompts);
            std::fflush(prompts);
        }
        const bool read = readLine(in, line);
        // The user's Enter was not echoed either, so the line is ended here before further output.
        if (quiet.active())
            std::fputs("\n", prompts);
        if (!read) {
            std::fputs("tessaport: no API secret was given\n", messages);
            return 1;
        }
    }
    credentials.secret = trimmed(line);
    if (!ApiCredentials::IsKey(credentials.key)) {
        std::fputs("tessaport: the API key must be 32 lowercase hexadecimal digits\n", messages);
        return 1;
    }
    if (!ApiCredentials::IsSecret(credentials.secret)) {
        std::fputs("tessaport: the API secret must be 16 lowercase hexadecimal digits\n", messages);
        return 1;
    }
    if (!store.Store(credentials.Serialize())) {
        std::fputs("tessaport: the API key and secret could not be kept\n", messages);
        return 1;
    }
    // LastPlace() is asked only after a successful Store(), so the message names where this pair
    // went.
    std::fputs(store.LastPlace() == TokenStore::Place::SecretService
                   ? "tessaport: the API key and secret are kept in the Secret Service\n"
                   : "tessaport: the API key and secret are kept in a file readable by you only\n",
               messages);
    return 0;
}

int CredentialsCommand::Forget(std::FILE* messages, TokenStore& store) {
    if (!store.Forget()) {
        std::fputs("tessaport: the stored API key and secret could not be deleted\n", messages);
        return 1;
    }
    std::fputs("tessaport: the stored API key and secret are deleted\n", messages);
    return 0;
}

} // namespace tessaport
