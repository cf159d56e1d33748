#pragma once
// The Qt message boxes of tessaport: its texts use CR LF line ends, which
// a label of this platform would show as stray characters.

#include "platform/ui/QtUserInterface.h"

namespace tessaport {

class DisplayUserInterface final : public platform::UserInterface {
public:
    /// Boxes owned by `parent` (null: no owner window).
    explicit DisplayUserInterface(QWidget* parent = nullptr) : qt_(parent) {}

    platform::Answer showMessage(const std::string& text, const std::string& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override;
    std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) override {
        return qt_.pickFolder(title, startFolder);
    }
    std::optional<std::string> pickFile(const std::string& title, const std::string& startFolder,
                                        const std::string& filter) override {
        return qt_.pickFile(title, startFolder, filter);
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t initial) override {
        return qt_.pickColour(initial);
    }
    void beep() override { qt_.beep(); }
    bool openFolder(const std::string& folder) override { return qt_.openFolder(folder); }
    bool openLink(const std::string& url) override { return qt_.openLink(url); }

private:
    platform::QtUserInterface qt_;
};

} // namespace tessaport
