/*
 * Builds the program's settings by layering sources over the built-in defaults: the shipped file,
 * then one further file, then environment variables. Every layer goes through the same key lookup,
 * so a later source replaces only the settings it names. Applying a setting checks just the scheme
 * and the time-outs; hosts, sign-in page, key and secret are stored unchecked, and problems()
 * judges them afterwards. A caller therefore has to ask problems() once loading is done, because
 * load() itself reports no unusable result.
 */
#include "uploader/Config.h"

#include "platform/folders/UserFolders.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace tessaport {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A host may carry a port but nothing that would change what the address
// means once it is put between "scheme://" and a path.
bool isHostAndPort(const std::string& host) {
    if (host.empty() || host.size() > 255)
        return false;
    for (const char c : host) {
        // Brackets and colons let an IPv6 literal such as [::1]:8080 through, while '/', '?', '#'
        // and '@' are refused. Only the characters are tested, not their arrangement.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

bool isPrintableAddress(const std::string& address) {
    if (address.empty())
        return false;
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative signed
    // values they would count as control characters.
    for (const unsigned char c : address) {
        if (c <= 0x20 || c == 0x7f || c == '"')
            return false;
    }
    return true;
}

bool isLowerHex(const std::string& text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return !text.empty();
}

bool parseMilliseconds(const std::string& text, long& out) {
    long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number from 1 to 3600000 (one hour): "15000ms" stops before the end
    // and "0" is too small. On failure `out` keeps the value of an earlier layer.
    if (ec != std::errc() || ptr != end || value <= 0 || value > 3600L * 1000)
        return false;
    out = value;
    return true;
}

} // namespace

std::vector<std::string> Config::problems() const {
    std::vector<std::string> found;
    if (scheme != "https" && scheme != "http")
        found.push_back("scheme must be https or http");
    if (!isHostAndPort(apiHost))
        found.push_back("api_host is missing or not a host name");
    if (!isHostAndPort(webHost))
        found.push_back("web_host is missing or not a host name");
    // An empty sign-in page is no problem here, unlike an empty host, key or secret.
    if (!signInPage.empty() && !isPrintableAddress(signInPage))
        found.push_back("signin_page is not a plain address");
    if (apiKey.size() != 32 || !isLowerHex(apiKey))
        found.push_back("api_key must be 32 lowercase hexadecimal digits");
    if (sharedSecret.size() != 16 || !isLowerHex(sharedSecret))
        found.push_back("shared_secret must be 16 lowercase hexadecimal digits");
    return found;
}

bool Config::set(const std::string& key, const std::string& value) {
    // A refused scheme leaves the earlier one in force. The plain strings accept even an empty
    // value, so "api_host=" clears a host set by an earlier layer.
    if (key == "scheme") {
        if (value != "https" && value != "http")
            return false;
        scheme = value;
    } else if (key == "api_host") {
        apiHost = value;
    } else if (key == "web_host") {
        webHost = value;
    } else if (key == "signin_page") {
        signInPage = value;
    } else if (key == "api_key") {
        apiKey = value;
    } else if (key == "shared_secret") {
        sharedSecret = value;
    } else if (key == "connect_timeout_ms") {
        return parseMilliseconds(value, connectTimeoutMs);
    } else if (key == "send_timeout_ms") {
        return parseMilliseconds(value, sendTimeoutMs);
    } else if (key == "receive_timeout_ms") {
        return parseMilliseconds(value, receiveTimeoutMs);
    } else {
        return false;
    }
    return true;
}

bool Config::mergeFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int number = 0;
    // A settings file is a few lines; a huge one is not ours.
    while (number < 10000 && std::getline(in, line)) {
        ++number;
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        const auto equals = text.find('=');
        const std::string key = equals == std::string::npos ? text : trimmed(text.substr(0, equals));
        // The value is never echoed: it may be the shared secret.
        if (equals == std::string::npos || !set(key, trimmed(text.substr(equals + 1))))
            std::fprintf(stderr, "tessaport: %s:%d: ignored setting \"%s\"\n", path.c_str(), number,
                         key.c_str());
    }
    return true;
}

void Config::mergeEnvironment() {
    static constexpr std::array<std::pair<const char*, const char*>, 9> kOverrides{{
        {"TESSAPORT_SCHEME", "scheme"},
        {"TESSAPORT_API_HOST", "api_host"},
        {"TESSAPORT_WEB_HOST", "web_host"},
        {"TESSAPORT_SIGNIN_PAGE", "signin_page"},
        {"TESSAPORT_API_KEY", "api_key"},
        {"TESSAPORT_SHARED_SECRET", "shared_secret"},
        {"TESSAPORT_CONNECT_TIMEOUT_MS", "connect_timeout_ms"},
        {"TESSAPORT_SEND_TIMEOUT_MS", "send_timeout_ms"},
        {"TESSAPORT_RECEIVE_TIMEOUT_MS", "receive_timeout_ms"},
    }};
    for (const auto& [variable, key] : kOverrides) {
        // A variable that is set but empty still counts as an override. Values are not trimmed as
        // those in files are, so " 5000" is refused as a time-out.
        if (const char* value = std::getenv(variable)) {
            if (!set(key, value))
                std::fprintf(stderr, "tessaport: ignored %s\n", variable);
        }
    }
}

std::string Config::userFile() {
    return platform::configFolder() + "/lumetra-pro/tessaport.conf";
}

std::string Config::shippedFile() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Never the current folder: whoever owns it would choose the service.
    if (ec)
        return {};
    const auto beside = self.parent_path() / "tessaport.conf";
    if (std::filesystem::is_regular_file(beside, ec))
        return beside.string();
    // The path is normalised as text only, without checking that the file exists; load() carries
    // on when it cannot be read.
    return (self.parent_path() / LUMETRA_BIN_TO_CONF / "tessaport.conf").lexically_normal().string();
}

Config Config::load() {
    Config config;
    config.mergeFile(shippedFile());
    // The named file takes the place of the user's file, which is not read even when the named one
    // cannot be opened. Only that failure is reported, since the shipped and user files may well
    // be absent.
    if (const char* named = std::getenv("TESSAPORT_CONFIG")) {
        if (!config.mergeFile(named))
            std::fprintf(stderr, "tessaport: cannot read %s\n", named);
    } else {
        config.mergeFile(userFile());
    }
    config.mergeEnvironment();
    return config;
}

} // namespace tessaport
