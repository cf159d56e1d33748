#pragma once
// Runs fake_photo_service.py on a free port of 127.0.0.1 for one test and
// stops it when the object goes.

#include "uploader/Config.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class FakePhotoService {
public:
    static constexpr const char* kApiKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    static constexpr const char* kSecret = "f00dfacecafe1234";

    /// Starts the service keeping what it receives in `storeFolder`.
    explicit FakePhotoService(std::string storeFolder);
    ~FakePhotoService();
    FakePhotoService(const FakePhotoService&) = delete;
    FakePhotoService& operator=(const FakePhotoService&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }

    /// Settings that reach this service over plain HTTP, legacy sign-in.
    tessaport::Config config() const;
    /// The same for the OAuth sign-in; uploads go to "localhost:PORT", so
    /// that the upload host is told apart from the API host.
    tessaport::Config oauthConfig() const;
    /// Sends "/control?<query>", e.g. "mode=slow&delay=3"; true when it took.
    bool control(const std::string& query) const;
    /// The logged request lines ("GET /path?query HTTP/1.0\tuser-agent").
    std::vector<std::string> requests() const;
    /// The content of a file the service wrote, e.g. "upload-1.data".
    std::string stored(const std::string& name) const;
    /// Whether the service wrote that file.
    bool hasStored(const std::string& name) const;
    /// The requests of the OAuth side it refused, as "PATH<TAB>problem".
    std::vector<std::string> refused() const;

private:
    std::vector<std::string> lines(const std::string& name) const;

    std::string store_;
    pid_t pid_ = -1;
    int port_ = 0;
};

/// What a browser got for one address.
struct BrowserVisit {
    long status = 0;
    std::string location; ///< the Location header of a redirect
    std::string body;
};

/// Visits `url` as a browser would, following redirects when `follow`.
BrowserVisit Browse(const std::string& url, bool follow);

} // namespace testing_support
