#pragma once
// Every interaction with the user that engine and dialog logic needs:
// message boxes, pickers, the beep, and handing folders and links to the
// desktop. Engine code talks only to this interface; the Qt implementation
// shows real windows, the scripted one answers in tests.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    /// A modal message box; returns the button the user pressed (Cancel or No
    /// when the box was closed another way).
    virtual Answer showMessage(const std::string& text, const std::string& caption,
                               MessageButtons buttons = MessageButtons::Ok,
                               MessageIcon icon = MessageIcon::None) = 0;
    /// A folder picker titled `title`; nullopt when cancelled.
    virtual std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) = 0;
    /// A file picker for opening one file; `filter` uses Qt's "Name (*.a *.b)" form.
    virtual std::optional<std::string> pickFile(const std::string& title, const std::string& startFolder,
                                                const std::string& filter) = 0;
    /// The colour chooser; colours are 0x00BBGGRR. nullopt when cancelled.
    virtual std::optional<std::uint32_t> pickColour(std::uint32_t initial) = 0;
    /// The standard warning beep.
    virtual void beep() = 0;
    /// Shows `folder` in the user's file manager; false when nothing could be started.
    virtual bool openFolder(const std::string& folder) = 0;
    /// Hands a link (http, https, file, mailto) to the desktop's handler.
    virtual bool openLink(const std::string& url) = 0;
};

/// The process-wide interface used where no other is passed in. Defaults to a
/// console implementation until a GUI program installs its own.
UserInterface& currentUserInterface();

/// Installs `ui` as the current interface for as long as this object lives.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(UserInterface& ui);
    ~ScopedUserInterface();
    ScopedUserInterface(const ScopedUserInterface&) = delete;
    ScopedUserInterface& operator=(const ScopedUserInterface&) = delete;

private:
    UserInterface* previous_;
};

} // namespace platform
