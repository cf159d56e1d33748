#include "extension/CommandDispatcher.h"

#include "extension/OperationRunner.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/UserInterface.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "settings/SettingsMigration.h"

namespace extension {

bool CommandDispatcher::isCommand(std::uint32_t offset) {
    return operationAt(offset).has_value() || offset == kUpload || offset == kAbout || offset == kHelp;
}

std::optional<engine::OperationKind> CommandDispatcher::operationAt(std::uint32_t offset) {
    using engine::OperationKind;
    switch (offset) {
    case kRotate:
        return OperationKind::Rotate;
    case kResize:
        return OperationKind::Resize;
    case kCaptionFrame:
        return OperationKind::CaptionFrame;
    case kEffects:
        return OperationKind::Effects;
    case kRename:
        return OperationKind::Rename;
    case kConvert:
        return OperationKind::Convert;
    case kCrop:
        return OperationKind::Crop;
    case kStrip:
        return OperationKind::Strip;
    default:
        return std::nullopt;
    }
}

bool CommandDispatcher::dispatch(std::uint32_t offset, const std::vector<std::string>& pictures) {
    if (const auto kind = operationAt(offset)) {
        runPictureCommand(*kind, pictures);
        return true;
    }
    switch (offset) {
    case kUpload:
        uploadPictures(pictures);
        return true;
    case kAbout:
        showAbout();
        return true;
    case kHelp:
        openHelp();
        return true;
    default:
        return false;
    }
}

void CommandDispatcher::runPictureCommand(engine::OperationKind kind,
                                          const std::vector<std::string>& pictures) {
    // Without a selection there is nothing a dialog could work on.
    if (pictures.empty() || !services_.operations)
        return;
    // Comes before the options are shown, so any change it makes to the settings is already in
    // place by then. It needs a user interface and is skipped without one.
    if (services_.ui)
        settings::SettingsMigration(*services_.ui).checkFull();

    engine::BatchJob job;
    job.operation = kind;
    job.pictures = pictures;
    if (!services_.operations->showOptions(job))
        return;
    // Tested again after the options step, so runBatch does not get an empty list.
    if (job.pictures.empty())
        return;
    services_.operations->runBatch(job);
}

void CommandDispatcher::uploadPictures(const std::vector<std::string>& pictures) {
    // Without the library's own folder only a search of PATH could find the
    // uploader, and that might start another program of that name.
    if (pictures.empty() || !services_.launcher || services_.moduleFolder.empty())
        return;
    if (services_.ui)
        settings::SettingsMigration(*services_.ui).checkFull();
    // An argument vector, never a command line: no path can become an
    // option or another program. The uploader reports its own problems.
    (void)services_.launcher->start(uploaderProgram(services_.moduleFolder), pictures);
}

void CommandDispatcher::showAbout() {
    if (services_.ui)
        settings::SettingsMigration(*services_.ui).checkVersionKey();
    if (services_.about)
        services_.about();
}

void CommandDispatcher::openHelp() {
    settings::CMyRegistry root;
    if (!root.openForReading())
        return;
    const std::string appPath =
        root.readText(settings::strings::kValueAppPath, settings::CMyRegistry::kPathCapacity);
    const std::string page = helpPage(appPath);
    if (services_.browser && services_.browser(page))
        return;
    if (services_.ui)
        services_.ui->showMessage(
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kBrowserNotStarted),
                                    {page}),
            settings::LoadLocalizedString(settings::strings::kMessageCaption), platform::MessageButtons::Ok,
            platform::MessageIcon::Warning);
}

// "/opt/app" and "/opt/app/" both give "/opt/app/tessaport". An empty folder would give the bare
// name, which uploadPictures rules out before calling.
std::string CommandDispatcher::uploaderProgram(const std::string& moduleFolder) {
    std::string program = moduleFolder;
    if (!program.empty() && program.back() != '/')
        program += '/';
    return program + "tessaport";
}

std::string CommandDispatcher::helpPage(const std::string& appPath) {
    return appPath + "/Help/index.html";
}

} // namespace extension
