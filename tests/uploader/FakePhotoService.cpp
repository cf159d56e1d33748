/*
 * Starts a Python HTTP service as a child process, learns its port from the first line the child
 * prints, and then reaches it in two ways: by libcurl requests and through the files it leaves in
 * the store folder. The constructor reports failure only by leaving the port at 0, so check
 * running() before using the settings or control(). The destructor ends the child and waits for
 * it. Browse() needs no service object and keeps no state between calls.
 */
#include "FakePhotoService.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

// libcurl treats a return value other than the size it passed as a write error and aborts the
// transfer. Without a callback it would print the body to standard output.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t keep(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

FakePhotoService::FakePhotoService(std::string storeFolder) : store_(std::move(storeFolder)) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that dup2 puts on descriptor 1
    // does not carry the flag, so that one survives the exec.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // argv below holds pointers into these strings, so the vector must stay alive and unchanged
    // until the spawn has returned.
    std::vector<std::string> args = {TESSAPORT_TEST_PYTHON,
                                     TESSAPORT_FAKE_SERVICE,
                                     "--port",
                                     "0",
                                     "--api-key",
                                     kApiKey,
                                     "--secret",
                                     kSecret,
                                     "--store",
                                     store_};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn returns its error number instead of setting errno. pid_ cannot be relied on
    // after a failure, so it goes back to -1 and the destructor leaves it alone.
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // The first line is the port; a loaded machine may take a while to start Python.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The line may come in pieces, such as "43" and then "211\n", so reading goes on until the
    // newline. Polling in slices of 200 ms lets the deadline be checked even when nothing arrives.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // End of file shows up here because the parent has closed its own write end. A child that
        // dies early thus ends the wait at once, not after 30 seconds.
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // atoi stops at the newline, so "43211\n" gives 43211. Empty or non-numeric text gives 0,
    // which running() reports as false while pid_ still lets the destructor stop the child.
    port_ = std::atoi(line.c_str());
}

FakePhotoService::~FakePhotoService() {
    // The check matters: kill() with -1 would signal every process this user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child, so no zombie remains and it has stopped writing to the store
        // folder by the time the destructor returns. A signal may interrupt the wait, hence the
        // retry.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

tessaport::Config FakePhotoService::config() const {
    tessaport::Config config;
    config.scheme = "http";
    config.apiHost = "127.0.0.1:" + std::to_string(port_);
    config.webHost = "www.example.test";
    config.signInPage = "https://signin.example.test/logout";
    config.apiKey = kApiKey;
    config.sharedSecret = kSecret;
    config.auth = tessaport::AuthMode::Legacy;
    config.connectTimeoutMs = 10000;
    config.sendTimeoutMs = 10000;
    config.receiveTimeoutMs = 10000;
    return config;
}

tessaport::Config FakePhotoService::oauthConfig() const {
    // Building on config() keeps the key, secret, API host and network timeouts the same for both
    // kinds of sign-in.
    tessaport::Config config = this->config();
    const std::string base = "http://127.0.0.1:" + std::to_string(port_) + "/services/oauth/";
    config.auth = tessaport::AuthMode::OAuth;
    config.requestTokenUrl = base + "request_token";
    config.authorizeUrl = base + "authorize";
    config.accessTokenUrl = base + "access_token";
    config.uploadHost = "localhost:" + std::to_string(port_);
    config.callbackTimeoutMs = 30000;
    return config;
}

bool FakePhotoService::control(const std::string& query) const {
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    // The query goes into the address as it is, so the caller must percent-encode whatever needs
    // it.
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/control?" + query;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // CURLE_OK only says that an answer came; libcurl counts a 404 as success too, so the status
    // has to be checked as well.
    return code == CURLE_OK && status == 200;
}

// A file that cannot be opened gives no lines, just as an empty one does.
std::vector<std::string> FakePhotoService::lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::ifstream in(store_ + "/" + name);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> FakePhotoService::requests() const {
    return lines("requests.log");
}

std::vector<std::string> FakePhotoService::refused() const {
    return lines("oauth-refused.log");
}

std::string FakePhotoService::stored(const std::string& name) const {
    std::ifstream in(store_ + "/" + name, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so the bytes come back exactly. A missing file
    // gives an empty string; hasStored() tells the two apart.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FakePhotoService::hasStored(const std::string& name) const {
    return ::access((store_ + "/" + name).c_str(), F_OK) == 0;
}

BrowserVisit Browse(const std::string& url, bool follow) {
    BrowserVisit visit;
    CURL* curl = curl_easy_init();
    if (!curl)
        return visit;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &visit.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // When the transfer fails, status stays 0, though body may already hold part of an answer.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &visit.status);
        char* location = nullptr;
        // libcurl gives the absolute address it would go to next, so this is set when a redirect
        // was not followed. The text belongs to the handle and must be copied before the cleanup.
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            visit.location = location;
    }
    curl_easy_cleanup(curl);
    return visit;
}

} // namespace testing_support
