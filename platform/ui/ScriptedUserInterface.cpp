/*
 * Answers user interface calls without showing anything: a call first records what was asked in
 * the public lists, then takes its next queued answer through takeFront. Each kind of request has
 * its own queue, so order matters within a kind but not between kinds. Folder and file pickers
 * share pickerTitles, which therefore shows their relative order.
 */
#include "platform/ui/ScriptedUserInterface.h"

namespace platform {

namespace {

// Moves the front out before pop_front destroys it. A queued nullopt counts as an answer and
// cancels one picker.
template <class T> T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T v = std::move(queue.front());
    queue.pop_front();
    return v;
}

Answer firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return Answer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return Answer::Yes;
    case MessageButtons::RetryCancel:
        return Answer::Retry;
    }
    return Answer::Ok;
}

} // namespace

Answer ScriptedUserInterface::showMessage(const std::string& text, const std::string& caption,
                                          MessageButtons buttons, MessageIcon icon) {
    messages.push_back({text, caption, buttons, icon});
    // A queued answer is returned as it stands, without a check that the box offers it.
    return takeFront(answers, firstButton(buttons));
}

std::optional<std::string> ScriptedUserInterface::pickFolder(const std::string& title, const std::string&) {
    pickerTitles.push_back(title);
    return takeFront(folderAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedUserInterface::pickFile(const std::string& title,
                                                           const std::string& startFolder,
                                                           const std::string& filter) {
    pickerTitles.push_back(title);
    fileStartFolders.push_back(startFolder);
    fileFilters.push_back(filter);
    return takeFront(fileAnswers, std::optional<std::string>());
}

std::optional<std::uint32_t> ScriptedUserInterface::pickColour(std::uint32_t initial) {
    colourStarts.push_back(initial);
    // T is deduced from both arguments, so the fallback must be a typed empty optional;
    // std::nullopt would conflict.
    return takeFront(colourAnswers, std::optional<std::uint32_t>());
}

std::vector<std::string> ScriptedUserInterface::messageTexts() const {
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const auto& m : messages)
        texts.push_back(m.text);
    return texts;
}

} // namespace platform
