#pragma once
// Turns a chosen menu offset into its action: a picture command (options
// dialog, then the batch in the progress window), the uploader start,
// About or Help. Runs synchronously; returns when the dialogs and batches
// are finished.

#include "engine/OperationKind.h"
#include "extension/ShellExtServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace extension {

class CommandDispatcher {
public:
    // Command offsets; 6, 8 and 10 are separators.
    static constexpr std::uint32_t kRotate = 0;
    static constexpr std::uint32_t kResize = 1;
    static constexpr std::uint32_t kCaptionFrame = 2;
    static constexpr std::uint32_t kEffects = 3;
    static constexpr std::uint32_t kRename = 4;
    static constexpr std::uint32_t kConvert = 5;
    static constexpr std::uint32_t kCrop = 7;
    static constexpr std::uint32_t kUpload = 9;
    static constexpr std::uint32_t kAbout = 11;
    static constexpr std::uint32_t kHelp = 12;
    /// Added after the commands of old, so their offsets keep their meaning;
    /// the menu shows it after Crop.
    static constexpr std::uint32_t kStrip = 13;
    /// Identifiers the menu uses, separators included.
    static constexpr std::uint32_t kIdentifierCount = 14;

    /// `services` must outlive the dispatcher.
    explicit CommandDispatcher(const ShellExtServices& services) : services_(services) {}

    /// True for the offset of a command (not a separator, not beyond the last).
    static bool isCommand(std::uint32_t offset);
    /// The batch operation of a picture command's offset.
    static std::optional<engine::OperationKind> operationAt(std::uint32_t offset);

    /// Performs the command at `offset` over `pictures`; false, with nothing
    /// done, when the offset is not a command.
    bool dispatch(std::uint32_t offset, const std::vector<std::string>& pictures);

    /// The full migration check, the options dialog and, when confirmed, the batch.
    void runPictureCommand(engine::OperationKind kind, const std::vector<std::string>& pictures);
    /// The full migration check, then starts the uploader with the pictures,
    /// each as one argument; a failed start is not reported.
    void uploadPictures(const std::vector<std::string>& pictures);
    /// The version-key migration check, then the About dialog.
    void showAbout();
    /// Opens "AppPath" + "/Help/index.html" in the browser, or says that no
    /// browser could be started; nothing when there is no settings root.
    void openHelp();

    /// The uploader program beside the library in `moduleFolder`.
    static std::string uploaderProgram(const std::string& moduleFolder);
    /// The help page below `appPath`; an empty `appPath` gives "/Help/index.html".
    static std::string helpPage(const std::string& appPath);

private:
    const ShellExtServices& services_;
};

} // namespace extension
