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

    /// Settings that reach this service over plain HTTP.
    tessaport::Config config() const;
    /// Sends "/control?<query>", e.g. "mode=slow&delay=3"; true when it took.
    bool control(const std::string& query) const;
    /// The logged request lines ("GET /path?query HTTP/1.0\tuser-agent").
    std::vector<std::string> requests() const;
    /// The content of a file the service wrote, e.g. "upload-1.data".
    std::string stored(const std::string& name) const;
    /// Whether the service wrote that file.
    bool hasStored(const std::string& name) const;

private:
    std::string store_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
