#include "extension/QtOperationRunner.h"

#include "dialogs/caption/CCaption.h"
#include "dialogs/convert/CConvertFormat.h"
#include "dialogs/crop/CPreview.h"
#include "dialogs/effects/CEffects.h"
#include "dialogs/progress/CProgressDlg.h"
#include "dialogs/rename/CRename.h"
#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/strip/CRemovePersonalData.h"
#include "engine/ProcessorFactory.h"
#include "platform/shell/Menu.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <QApplication>
#include <QIcon>
#include <memory>

namespace extension {

namespace {

namespace strings = settings::strings;

strings::StringId menuText(engine::OperationKind operation) {
    using engine::OperationKind;
    switch (operation) {
    case OperationKind::Rotate:
        return strings::kRotateMenu;
    case OperationKind::Resize:
        return strings::kResizeMenu;
    case OperationKind::CaptionFrame:
        return strings::kCaptionFrameMenu;
    case OperationKind::Effects:
        return strings::kEffectsMenu;
    case OperationKind::Rename:
        return strings::kRenameMenu;
    case OperationKind::Convert:
        return strings::kConvertMenu;
    case OperationKind::Crop:
        return strings::kCropMenu;
    case OperationKind::Strip:
        return strings::kStripMenu;
    }
    return strings::kResizeMenu;
}

// Shows an options dialog modally over the active window; on OK copies its
// choices into `job`.
template <class Dialog> bool confirmed(platform::UserInterface& ui, engine::BatchJob& job) {
    // The dialog does not receive `job`, and its options are applied only after an accepted
    // exec(), so cancelling leaves the job as it was.
    Dialog dialog(ui, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.options().applyTo(job);
    return true;
}

// The same for a dialog that shows the pictures: it gets a copy of the list.
template <class Dialog> bool confirmedOverPictures(platform::UserInterface& ui, engine::BatchJob& job) {
    Dialog dialog(ui, job.pictures, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.options().applyTo(job);
    return true;
}

} // namespace

std::string QtOperationRunner::notAvailableText(engine::OperationKind operation) {
    // The menu text without its leading blank and with "&&" shown as "&".
    std::string name = platform::Menu::displayText(settings::LoadLocalizedString(menuText(operation)));
    // For a text of blanks only the search returns npos, and substr(npos) would throw, so that
    // case becomes an empty name.
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    return settings::formatMessage(settings::LoadLocalizedString(strings::kCommandNotAvailable), {name});
}

bool QtOperationRunner::showOptions(engine::BatchJob& job) {
    // Each operation's dialog is wired here as it joins the build.
    switch (job.operation) {
    case engine::OperationKind::Resize:
        return confirmed<COptionsDlg>(ui_, job);
    case engine::OperationKind::Rotate:
        return confirmed<CCRotate>(ui_, job);
    case engine::OperationKind::Convert:
        return confirmed<CConvertFormat>(ui_, job);
    case engine::OperationKind::CaptionFrame:
        return confirmedOverPictures<CCaption>(ui_, job);
    case engine::OperationKind::Effects:
        return confirmedOverPictures<CEffects>(ui_, job);
    case engine::OperationKind::Strip:
        return confirmed<CRemovePersonalData>(ui_, job);
    case engine::OperationKind::Rename: {
        CRename dialog(ui_, job.pictures, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        job.newNames = dialog.newNames();
        return true;
    }
    case engine::OperationKind::Crop: {
        // The window shows and crops the first picture only.
        CPreview window(job.pictures, ui_, QApplication::activeWindow());
        window.setWindowIcon(QIcon(QStringLiteral(":/lumetra/menu/lumetra.png")));
        if (window.exec() != QDialog::Accepted)
            return false;
        window.jobValues().applyTo(job);
        return true;
    }
    default:
        ui_.showMessage(notAvailableText(job.operation),
                        settings::LoadLocalizedString(settings::strings::kMessageCaption),
                        platform::MessageButtons::Ok, platform::MessageIcon::Information);
        return false;
    }
}

void QtOperationRunner::runBatch(const engine::BatchJob& job) {
    // runBatchAndReport() writes the final state into its argument, so a copy takes it and the
    // caller's job stays unchanged.
    engine::BatchJob copy = job;
    runBatchAndReport(copy);
}

void QtOperationRunner::runBatchAndReport(engine::BatchJob& job) {
    std::unique_ptr<engine::PictureProcessor> processor = engine::processorFor(job.operation, ui_);
    if (!processor) {
        ui_.showMessage(notAvailableText(job.operation),
                        settings::LoadLocalizedString(settings::strings::kMessageCaption),
                        platform::MessageButtons::Ok, platform::MessageIcon::Information);
        return;
    }
    CProgressDlg progress(job.pictures, job.operation, *processor, ui_, this, QApplication::activeWindow());
    // Every choice the dialog made travels with the job; its run state is fresh.
    progress.job() = job;
    progress.exec();
    job = progress.job();
}

// Builds a fresh job for the chained operation, so only the picture list comes from the caller and
// no earlier choices carry over. The batch gets a progress window of its own, again with this
// runner as its chain.
void QtOperationRunner::runNextOperation(engine::OperationKind operation,
                                         std::vector<std::string>& pictures) {
    engine::BatchJob job;
    job.operation = operation;
    job.pictures = pictures;
    // The list is tested after showOptions() because the dialog's choices may change it; with no
    // pictures left, no progress window opens.
    if (!showOptions(job) || job.pictures.empty())
        return;
    runBatch(job);
}

} // namespace extension
