#include "uploader/ShowUploadedPhotos.h"

#include "common/OpenInBrowser.h"
#include "uploader/CPhotoUploader.h"
#include "uploader/GetPostedTime.h"
#include "uploader/QueryValue.h"

namespace {

std::string withoutWww(const std::string& host) {
    if (host.size() > 4 && (host[0] == 'w' || host[0] == 'W') && (host[1] == 'w' || host[1] == 'W') &&
        (host[2] == 'w' || host[2] == 'W') && host[3] == '.')
        return host.substr(4);
    return host;
}

} // namespace

std::string UploadDoneAddress(const tessaport::Config& config, const std::string& firstPosted,
                              const std::string& lastPosted, const std::string& userId) {
    // The values come from the service's answers: encoded, none of them can
    // add a parameter or a fragment to the page's address.
    return config.scheme + "://" + withoutWww(config.webHost) +
           "/photos/upload/done/?b=" + tessaport::queryValue(firstPosted + "-" + lastPosted + "-" + userId);
}

void ShowUploadedPhotos(CPhotoUploader& engine, const CAuthInfo& info, const tessaport::Config& config,
                        platform::UserInterface& ui, platform::ProcessLauncher& launcher) {
    const auto& ids = engine.GetPhotoIds();
    if (ids.empty())
        return;
    // Two requests even when first and last are the same photo.
    const std::string first = GetPostedTime(ids.front(), info, config, ui);
    const std::string last = GetPostedTime(ids.back(), info, config, ui);
    if (first.empty() || last.empty())
        return;
    OpenInBrowser(UploadDoneAddress(config, first, last, info.userId), launcher);
    engine.ClearPhotoIds();
}
