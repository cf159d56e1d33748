#pragma once
// For programs without windows (the headless batch command): message texts
// go to stderr, questions take their first button, pickers cancel.

#include "platform/process/ProcessLauncher.h"
#include "platform/ui/UserInterface.h"

namespace platform {

class ConsoleUserInterface final : public UserInterface {
public:
    explicit ConsoleUserInterface(ProcessLauncher& launcher = defaultProcessLauncher()) : launcher_(launcher) {}

    Answer showMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                       MessageIcon icon) override;
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return std::nullopt; }
    void beep() override {}
    bool openFolder(const std::string& folder) override;
    bool openLink(const std::string& url) override;

private:
    ProcessLauncher& launcher_;
};

/// Opens a folder or link with xdg-open through `launcher`.
bool openWithDesktop(ProcessLauncher& launcher, const std::string& target);

} // namespace platform
