#include "uploader/Config.h"

#include "platform/folders/UserFolders.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tessaport {

namespace {

constexpr long kHourMs = 3600L * 1000;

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
    if (address.empty() || address.size() > 2048)
        return false;
    for (const unsigned char c : address) {
        if (c <= 0x20 || c == 0x7f || c == '"')
            return false;
    }
    return true;
}

// An address the program sends signed requests to or opens in the browser:
// it uses the configured scheme, so the token exchange never falls back to
// plain http on an https installation.
bool isServiceAddress(const std::string& address, const std::string& scheme) {
    const std::string prefix = scheme + "://";
    if (!isPrintableAddress(address) || address.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string rest = address.substr(prefix.size());
    const auto hostEnd = rest.find_first_of("/?#");
    return isHostAndPort(rest.substr(0, hostEnd)) && rest.find('#') == std::string::npos;
}

bool parseMilliseconds(const std::string& text, long limit, long& out) {
    long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value <= 0 || value > limit)
        return false;
    out = value;
    return true;
}

constexpr std::array<const char*, 17> kKeys{
    "scheme",
    "api_host",
    "web_host",
    "signin_page",
    "api_key",
    "shared_secret",
    "auth",
    "request_token_url",
    "authorize_url",
    "access_token_url",
    "upload_host",
    "connect_timeout_ms",
    "send_timeout_ms",
    "receive_timeout_ms",
    "call_deadline_ms",
    "upload_deadline_ms",
    "callback_timeout_ms",
};

bool isKnownKey(const std::string& key) {
    for (const char* known : kKeys) {
        if (key == known)
            return true;
    }
    return false;
}

// The leading name of a line: letters, digits and '_'.
std::string leadingName(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    return text.substr(0, end);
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
    if (!signInPage.empty() && !isPrintableAddress(signInPage))
        found.push_back("signin_page is not a plain address");
    if (!ApiCredentials::IsKey(apiKey))
        found.push_back(
            "no API key of 32 lowercase hexadecimal digits: enter it with tessaport --set-credentials");
    if (!ApiCredentials::IsSecret(sharedSecret))
        found.push_back(
            "no API secret of 16 lowercase hexadecimal digits: enter it with tessaport --set-credentials");
    if (auth == AuthMode::OAuth) {
        const std::pair<const char*, const std::string*> addresses[] = {
            {"request_token_url", &requestTokenUrl},
            {"authorize_url", &authorizeUrl},
            {"access_token_url", &accessTokenUrl},
        };
        for (const auto& [key, value] : addresses) {
            if (!isServiceAddress(*value, scheme))
                found.push_back(std::string(key) + " must be a " + scheme + ":// address");
        }
        if (!uploadHost.empty() && !isHostAndPort(uploadHost))
            found.push_back("upload_host is not a host name");
    }
    return found;
}

bool Config::set(const std::string& key, const std::string& value) {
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
    } else if (key == "auth") {
        if (value == "oauth")
            auth = AuthMode::OAuth;
        else if (value == "legacy")
            auth = AuthMode::Legacy;
        else
            return false;
    } else if (key == "request_token_url") {
        requestTokenUrl = value;
    } else if (key == "authorize_url") {
        authorizeUrl = value;
    } else if (key == "access_token_url") {
        accessTokenUrl = value;
    } else if (key == "upload_host") {
        uploadHost = value;
    } else if (key == "connect_timeout_ms") {
        return parseMilliseconds(value, kHourMs, connectTimeoutMs);
    } else if (key == "send_timeout_ms") {
        return parseMilliseconds(value, kHourMs, sendTimeoutMs);
    } else if (key == "receive_timeout_ms") {
        return parseMilliseconds(value, kHourMs, receiveTimeoutMs);
    } else if (key == "call_deadline_ms") {
        return parseMilliseconds(value, kHourMs, callDeadlineMs);
    } else if (key == "upload_deadline_ms") {
        return parseMilliseconds(value, 24 * kHourMs, uploadDeadlineMs);
    } else if (key == "callback_timeout_ms") {
        return parseMilliseconds(value, 24 * kHourMs, callbackTimeoutMs);
    } else {
        return false;
    }
    return true;
}

bool Config::mergeFile(const std::string& path, platform::FileError* error) {
    std::string content;
    const platform::FileError read = platform::readRegularFile(path, kMaxFileBytes, content);
    if (error)
        *error = read;
    if (read != platform::FileError::None)
        return false;
    std::size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string text = trimmed(content.substr(start, end - start));
        start = end + 1;
        ++number;
        if (text.empty() || text.front() == '#')
            continue;
        // Only the line number and the name are ever printed: the rest of a
        // line may be the secret itself.
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            const std::string name = leadingName(text);
            if (isKnownKey(name))
                std::fprintf(stderr, "tessaport: %s:%d: ignored setting \"%s\" without \"=\"\n", path.c_str(),
                             number, name.c_str());
            else
                std::fprintf(stderr, "tessaport: %s:%d: ignored a line without \"=\"\n", path.c_str(),
                             number);
            continue;
        }
        const std::string key = trimmed(text.substr(0, equals));
        if (!set(key, trimmed(text.substr(equals + 1)))) {
            if (isKnownKey(key))
                std::fprintf(stderr, "tessaport: %s:%d: ignored a bad value of \"%s\"\n", path.c_str(),
                             number, key.c_str());
            else
                std::fprintf(stderr, "tessaport: %s:%d: ignored unknown setting \"%s\"\n", path.c_str(),
                             number, leadingName(key).c_str());
            continue;
        }
        if (key == "shared_secret")
            std::fprintf(stderr,
                         "tessaport: %s:%d: the API secret belongs in the protected store, not in a settings "
                         "file: enter it with tessaport --set-credentials\n",
                         path.c_str(), number);
    }
    return true;
}

void Config::mergeEnvironment() {
    static constexpr std::array<std::pair<const char*, const char*>, 17> kOverrides{{
        {"TESSAPORT_SCHEME", "scheme"},
        {"TESSAPORT_API_HOST", "api_host"},
        {"TESSAPORT_WEB_HOST", "web_host"},
        {"TESSAPORT_SIGNIN_PAGE", "signin_page"},
        {"TESSAPORT_API_KEY", "api_key"},
        {"TESSAPORT_SHARED_SECRET", "shared_secret"},
        {"TESSAPORT_AUTH", "auth"},
        {"TESSAPORT_REQUEST_TOKEN_URL", "request_token_url"},
        {"TESSAPORT_AUTHORIZE_URL", "authorize_url"},
        {"TESSAPORT_ACCESS_TOKEN_URL", "access_token_url"},
        {"TESSAPORT_UPLOAD_HOST", "upload_host"},
        {"TESSAPORT_CONNECT_TIMEOUT_MS", "connect_timeout_ms"},
        {"TESSAPORT_SEND_TIMEOUT_MS", "send_timeout_ms"},
        {"TESSAPORT_RECEIVE_TIMEOUT_MS", "receive_timeout_ms"},
        {"TESSAPORT_CALL_DEADLINE_MS", "call_deadline_ms"},
        {"TESSAPORT_UPLOAD_DEADLINE_MS", "upload_deadline_ms"},
        {"TESSAPORT_CALLBACK_TIMEOUT_MS", "callback_timeout_ms"},
    }};
    for (const auto& [variable, key] : kOverrides) {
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
    return shippedFileFor(self.parent_path().string());
}

std::string Config::shippedFileFor(const std::string& programFolder) {
    const std::filesystem::path folder(programFolder);
    std::error_code ec;
    const auto beside = folder / "tessaport.conf";
    if (std::filesystem::is_regular_file(beside, ec))
        return beside.string();
    const auto settings = (folder / LUMETRA_BIN_TO_CONF / "tessaport.conf").lexically_normal();
    const auto data = (folder / LUMETRA_BIN_TO_DATA / "tessaport.conf").lexically_normal();
    if (!std::filesystem::is_regular_file(settings, ec) && std::filesystem::is_regular_file(data, ec))
        return data.string();
    return settings.string();
}

Config Config::load(const std::optional<ApiCredentials>& stored) {
    Config config;
    platform::FileError error = platform::FileError::None;
    if (!config.mergeFile(shippedFile(), &error))
        std::fprintf(stderr, "tessaport: cannot read %s: %s\n", shippedFile().c_str(),
                     platform::describe(error));
    if (const char* named = std::getenv("TESSAPORT_CONFIG")) {
        if (!config.mergeFile(named, &error))
            std::fprintf(stderr, "tessaport: cannot read %s: %s\n", named, platform::describe(error));
    } else if (!config.mergeFile(userFile(), &error) && error != platform::FileError::NotFound) {
        std::fprintf(stderr, "tessaport: cannot read %s: %s\n", userFile().c_str(),
                     platform::describe(error));
    }
    if (stored) {
        config.apiKey = stored->key;
        config.sharedSecret = stored->secret;
    }
    config.mergeEnvironment();
    return config;
}

} // namespace tessaport
