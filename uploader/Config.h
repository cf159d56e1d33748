#pragma once
// The settings of tessaport that belong to an installation: where the photo
// service lives, the program's API credentials and the network time-outs.

#include <string>
#include <vector>

namespace tessaport {

/// One installation's service settings, read once at start.
struct Config {
    std::string scheme = "https";  ///< "https" or "http"
    std::string apiHost;           ///< host[:port] of the REST and upload calls
    std::string webHost;           ///< host[:port] of the browser pages, normally with "www."
    std::string signInPage;        ///< full address of the identity provider's sign-in page
    std::string apiKey;            ///< sent in clear as "api_key"
    std::string sharedSecret;      ///< only ever hashed, never sent, shown or logged
    long connectTimeoutMs = 15000; ///< to establish the connection
    long sendTimeoutMs = 15000;    ///< longest pause while the request goes out
    long receiveTimeoutMs = 30000; ///< longest wait for (more of) the answer

    /// "scheme://apiHost".
    std::string apiBase() const { return scheme + "://" + apiHost; }

    /// Problems that make the settings unusable; empty when they are fine.
    std::vector<std::string> problems() const;

    /// Applies one "key=value" setting; false for an unknown key or a bad value.
    bool set(const std::string& key, const std::string& value);

    /// Applies every setting of a key=value file ('#' starts a comment line).
    /// False when the file cannot be read; bad lines are reported on stderr
    /// and skipped.
    bool mergeFile(const std::string& path);

    /// Applies the TESSAPORT_* environment overrides.
    void mergeEnvironment();

    /// The settings of this run: the shipped file beside the program, then
    /// the user's file (or the one $TESSAPORT_CONFIG names), then the
    /// environment.
    static Config load();

    /// The user's file: <config folder>/lumetra-pro/tessaport.conf.
    static std::string userFile();
    /// The shipped file: beside the running program (a build tree), else in
    /// the installation's settings folder; empty when the program's own
    /// location is unknown.
    static std::string shippedFile();
};

} // namespace tessaport
