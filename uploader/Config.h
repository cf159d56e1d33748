#pragma once
// The settings of tessaport that belong to an installation: where the photo
// service lives, how the user signs in, the program's API key and the
// network time-outs.

#include "platform/fs/RegularFile.h"
#include "uploader/ApiCredentials.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaport {

/// How the user signs in to the service.
enum class AuthMode {
    OAuth,  ///< OAuth 1.0a with HMAC-SHA1 signatures (today's service)
    Legacy, ///< the frob, MD5 "api_sig" and "auth_token" sign-in
};

/// One installation's service settings, read once at start.
struct Config {
    /// Longest settings file read; a larger one is not a settings file.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    std::string scheme = "https"; ///< "https" or "http"
    std::string apiHost;          ///< host[:port] of the REST calls (and of legacy uploads)
    std::string webHost;          ///< host[:port] of the browser pages, normally with "www."
    std::string signInPage;       ///< full address of the identity provider's sign-in page
    std::string apiKey;           ///< sent in clear as "api_key" / "oauth_consumer_key"
    std::string sharedSecret;     ///< only ever used to sign, never sent, shown or logged
    AuthMode auth = AuthMode::OAuth;
    std::string requestTokenUrl;     ///< OAuth: where temporary credentials are asked for
    std::string authorizeUrl;        ///< OAuth: the page where the user grants access
    std::string accessTokenUrl;      ///< OAuth: where the verifier becomes an access token
    std::string uploadHost;          ///< OAuth: host[:port] of uploads; empty: apiHost
    long connectTimeoutMs = 15000;   ///< to establish the connection
    long sendTimeoutMs = 15000;      ///< longest pause while the request goes out
    long receiveTimeoutMs = 30000;   ///< longest wait for (more of) the answer
    long callDeadlineMs = 30000;     ///< whole REST call or token request, connect to last byte
    long uploadDeadlineMs = 300000;  ///< whole upload of one file, connect to last byte
    long callbackTimeoutMs = 300000; ///< OAuth: how long the browser's return is awaited

    /// "scheme://apiHost".
    std::string apiBase() const { return scheme + "://" + apiHost; }
    /// Where uploads go: the upload host in OAuth mode (when set), else the
    /// API host.
    std::string uploadBase() const {
        return scheme + "://" + (auth == AuthMode::OAuth && !uploadHost.empty() ? uploadHost : apiHost);
    }

    /// Problems that make the settings unusable; empty when they are fine.
    std::vector<std::string> problems() const;

    /// Applies one "key=value" setting; false for an unknown key or a bad value.
    bool set(const std::string& key, const std::string& value);

    /// Applies every setting of a key=value file ('#' starts a comment line).
    /// False, with `error` set, when the file cannot be read: only ordinary
    /// files of at most kMaxFileBytes are. Bad lines are reported on stderr
    /// by number and key, never with their value, and skipped.
    bool mergeFile(const std::string& path, platform::FileError* error = nullptr);

    /// Applies the TESSAPORT_* environment overrides.
    void mergeEnvironment();

    /// The settings of this run: the shipped file beside the program, then
    /// the user's file (or the one $TESSAPORT_CONFIG names), then the API
    /// key and secret `stored` with `tessaport --set-credentials`, then the
    /// environment.
    static Config load(const std::optional<ApiCredentials>& stored = std::nullopt);

    /// The user's file: <config folder>/lumetra-pro/tessaport.conf.
    static std::string userFile();
    /// The shipped file: beside the running program (a build tree), else in
    /// the installation's settings folder, else in its data folder (the
    /// Debian package keeps it there: a package's files in /etc would stay
    /// after it is removed); empty when the program's own location is unknown.
    static std::string shippedFile();
    /// The shipped file of the program in `programFolder`, by the same rules.
    static std::string shippedFileFor(const std::string& programFolder);
};

} // namespace tessaport
