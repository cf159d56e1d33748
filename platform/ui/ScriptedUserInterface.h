#pragma once
// Test double for UserInterface: records every text shown and every request,
// and answers from queues the test fills beforehand. An empty queue gives
// the first button of a message box and cancels pickers.

#include "platform/ui/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

class ScriptedUserInterface final : public UserInterface {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
    };

    Answer showMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                       MessageIcon icon) override;
    std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) override;
    std::optional<std::string> pickFile(const std::string& title, const std::string& startFolder,
                                        const std::string& filter) override;
    std::optional<std::uint32_t> pickColour(std::uint32_t initial) override;
    void beep() override { ++beeps; }
    bool openFolder(const std::string& folder) override {
        openedFolders.push_back(folder);
        return true;
    }
    bool openLink(const std::string& url) override {
        openedLinks.push_back(url);
        return linksOpen;
    }

    /// Texts of all messages shown so far, in order.
    std::vector<std::string> messageTexts() const;

    // Answers, consumed front first.
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::uint32_t>> colourAnswers;
    /// What openLink answers: false plays a desktop without a handler.
    bool linksOpen = true;

    // What happened.
    std::vector<Message> messages;
    std::vector<std::string> pickerTitles;
    std::vector<std::uint32_t> colourStarts;   ///< the colour each colour chooser started from
    std::vector<std::string> fileStartFolders; ///< where each file picker opened
    std::vector<std::string> fileFilters;      ///< each file picker's filter
    std::vector<std::string> openedFolders;
    std::vector<std::string> openedLinks;
    int beeps = 0;
};

} // namespace platform
