#pragma once
// UserInterface shown with Qt widgets. Must be used on the GUI thread with a
// QApplication alive. Folders and links go to the desktop through xdg-open.

#include "platform/process/ProcessLauncher.h"
#include "platform/ui/UserInterface.h"

class QWidget;

namespace platform {

class QtUserInterface final : public UserInterface {
public:
    /// `parent` owns the modal windows (may be null); `launcher` starts xdg-open.
    explicit QtUserInterface(QWidget* parent = nullptr, ProcessLauncher& launcher = defaultProcessLauncher())
        : parent_(parent), launcher_(launcher) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    Answer showMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                       MessageIcon icon) override;
    std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) override;
    std::optional<std::string> pickFile(const std::string& title, const std::string& startFolder,
                                        const std::string& filter) override;
    std::optional<std::uint32_t> pickColour(std::uint32_t initial) override;
    void beep() override;
    bool openFolder(const std::string& folder) override;
    bool openLink(const std::string& url) override;

private:
    QWidget* parent_;
    ProcessLauncher& launcher_;
};

} // namespace platform
