#pragma once
// Services for a menu object under test: a scripted user, a recording
// program launcher and browser, an operation runner that records what the
// dispatcher asked for, all in a throwaway settings folder.

#include "extension/OperationRunner.h"
#include "extension/ShellExtServices.h"
#include "imaging/io/FileProbe.h"
#include "platform/process/RecordingProcessLauncher.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class RecordingOperationRunner final : public extension::OperationRunner {
public:
    bool showOptions(engine::BatchJob& job) override {
        shown.push_back(job);
        if (onOptions)
            onOptions(job);
        return confirm;
    }
    void runBatch(const engine::BatchJob& job) override { batches.push_back(job); }
    void runBatchAndReport(engine::BatchJob& job) override {
        batches.push_back(job);
        if (onRun)
            onRun(job);
    }

    bool confirm = false;
    /// Plays the dialog's part on OK: changes the job as the dialog would.
    std::function<void(engine::BatchJob&)> onOptions;
    /// Plays the batch's part: leaves the results in the job as a run would.
    std::function<void(engine::BatchJob&)> onRun;
    std::vector<engine::BatchJob> shown;
    std::vector<engine::BatchJob> batches;
};

class ShellExtHarness : public SettingsFixture {
protected:
    platform::ScriptedUserInterface ui;
    platform::RecordingProcessLauncher launcher;
    RecordingOperationRunner runner;
    std::vector<std::string> browsed;
    bool browserStarts = true;
    int aboutShown = 0;

    extension::ShellExtServices services() {
        extension::ShellExtServices s;
        s.ui = &ui;
        s.launcher = &launcher;
        s.browser = [this](const std::string& address) {
            browsed.push_back(address);
            return browserStarts;
        };
        s.operations = &runner;
        s.detectFormat = &imaging::FileProbe::detectFormat;
        s.moduleFolder = "/opt/lumetra pro/lib/";
        s.about = [this] { ++aboutShown; };
        return s;
    }
};

} // namespace testing_support
