#include "uploader/CSkyloftApp.h"

#include "platform/ui/UserInterface.h"
#include "uploader/ApiCredentials.h"
#include "uploader/AuthFlow.h"
#include "uploader/CPhotoUploader.h"
#include "uploader/CRestClient.h"
#include "uploader/FlowUi.h"
#include "uploader/ShowUploadedPhotos.h"
#include "uploader/UploaderTexts.h"

using tessaport::ClosingChoice;
using tessaport::DialogResult;

CSkyloftApp::CSkyloftApp(const tessaport::Config& config, tessaport::TokenStore& store, tessaport::FlowUi& ui,
                         platform::ProcessLauncher& launcher, std::vector<std::string> paths)
    : config_(config), store_(store), ui_(ui), launcher_(launcher), paths_(std::move(paths)) {}

int CSkyloftApp::Run() {
    // Without them no request can be signed, and the connection check would
    // blame the network.
    if (!tessaport::ApiCredentials{config_.apiKey, config_.sharedSecret}.Valid()) {
        ui_.Messages().showMessage(tessaport::texts::kNoCredentials, tessaport::texts::kCaption,
                                   platform::MessageButtons::Ok, platform::MessageIcon::Error);
        return 0;
    }
    if (!ui_.ShowConnect([this] { return TestConnection(config_); })) {
        ui_.ShowLoginFailed();
        return 0;
    }
    tessaport::AuthFlow auth(config_, store_, ui_, launcher_);
    if (!auth.Run())
        return 0;

    // Made with the upload window, kept until the closing dialog is done:
    // the page of the uploaded photos needs its identifiers.
    CPhotoUploader engine(config_, paths_);
    engine.SetAuthInfo(&auth.Info());
    ClosingChoice choice = ClosingChoice::Ok;
    if (ui_.ShowUpload(engine) == DialogResult::Ok)
        choice = ui_.ShowUploadFinish();
    else if (!engine.IsCancelled())
        choice = ui_.ShowUploadError(engine.GetPhotoIds().size(), engine.GetFileList().size());
    if (choice == ClosingChoice::GoToFlickr)
        ShowUploadedPhotos(engine, auth.Info(), config_, ui_.Messages(), launcher_);
    return 0;
}
