#pragma once
// What a run of tessaport needs in a test: the fake photo service, a token
// store of its own (no Secret Service: a file in a temporary folder), a
// settings folder of its own (no browser registered, no $BROWSER, so the
// browser is "xdg-open"), a recording launcher and scripted dialogs.

#include "FakePhotoService.h"
#include "ScriptedFlowUi.h"
#include "TempDir.h"
#include "platform/process/RecordingProcessLauncher.h"
#include "uploader/TokenStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class UploaderRunFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service_.running()) << "the fake photo service did not start"; }

    std::unique_ptr<tessaport::TokenStore> makeStore() const {
        return std::make_unique<tessaport::TokenStore>("2.5", "tester", dir_.file("config/tessaport-token"),
                                                       nullptr);
    }

    std::string writeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// Request lines of the service whose query holds `method`.
    std::size_t countRequests(const std::string& method) const {
        const auto lines = service_.requests();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find("method=" + method + "&") != std::string::npos ||
                       line.find("method=" + method + " ") != std::string::npos;
            }));
    }

    /// The addresses handed to the browser, in order.
    std::vector<std::string> browserAddresses() const {
        std::vector<std::string> addresses;
        for (const auto& launch : launcher_.launches) {
            if (launch.program == "xdg-open" && launch.args.size() == 1)
                addresses.push_back(launch.args[0]);
        }
        return addresses;
    }

    /// The numbers N of the service's upload-N files, in the order received.
    std::vector<int> uploadNumbers() const {
        std::vector<int> numbers;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.file("service"))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("upload-", 0) == 0 && name.size() > 12 && name.substr(name.size() - 5) == ".meta")
                numbers.push_back(std::stoi(name.substr(7, name.size() - 12)));
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    /// A property of upload N as the service kept it ("photo_id", "filename").
    std::string uploadMeta(int n, const std::string& key) const {
        const std::string meta = service_.stored("upload-" + std::to_string(n) + ".meta");
        const auto at = meta.find(key + "=");
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size() + 1;
        return meta.substr(start, meta.find('\n', start) - start);
    }

    TempDir dir_;
    ScopedEnv settings_{"LUMETRA_PRO_CONFIG_DIR", dir_.file("settings")};
    ScopedEnv browser_{"BROWSER", ""};
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.file("no-bus")};
    ScopedEnv display_{"DISPLAY", ""};
    FakePhotoService service_{dir_.file("service")};
    tessaport::Config config_ = service_.config();
    platform::RecordingProcessLauncher launcher_;
    ScriptedFlowUi ui_;
};

} // namespace testing_support
