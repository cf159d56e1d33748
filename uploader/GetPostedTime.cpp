/*
 * Fetches the information record of one photo and takes the posting time out of the XML answer.
 * The two sign-in modes differ only in how the request path is signed; from the call onwards they
 * share one route through CRestClient, CXmlDocument and the node walk down to "dates". Each step
 * that finds nothing ends with an empty string, so a caller cannot tell the reasons apart from the
 * result.
 */
#include "uploader/GetPostedTime.h"

#include "platform/ui/UserInterface.h"
#include "uploader/CRestClient.h"
#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"
#include "uploader/MakeApiSig.h"
#include "uploader/OAuthCalls.h"
#include "uploader/QueryValue.h"
#include "uploader/UploaderTexts.h"

using tessaport::queryValue;

namespace {

void showError(platform::UserInterface& ui, const std::string& text) {
    ui.showMessage(text, tessaport::texts::kCaption, platform::MessageButtons::Ok,
                   platform::MessageIcon::Error);
}

} // namespace

std::string GetPostedTime(const std::string& photoId, const CAuthInfo& info, const tessaport::Config& config,
                          platform::UserInterface& ui) {
    std::string path;
    if (config.auth == tessaport::AuthMode::OAuth) {
        path = tessaport::SignedRestPath(config, info,
                                         {{"method", "flickr.photos.getInfo"}, {"photo_id", photoId}});
    } else {
        // The signed text is the secret followed by names and values in alphabetical order,
        // without separators. With secret "s", key "k", token "t" and photo "7" it is
        // "sapi_keykauth_tokentmethodflickr.photos.getInfophoto_id7". It takes the raw values,
        // while the path below carries their queryValue forms.
        const std::string sig = MakeApiSig(config.sharedSecret + "api_key" + config.apiKey + "auth_token" +
                                           info.token + "methodflickr.photos.getInfophoto_id" + photoId);
        path = "/services/rest/?method=flickr.photos.getInfo&api_key=" + queryValue(config.apiKey) +
               "&photo_id=" + queryValue(photoId) + "&auth_token=" + queryValue(info.token) +
               "&api_sig=" + sig;
    }
    CRestClient client(config);
    if (!client.RestGet(path)) {
        showError(ui, tessaport::texts::GetInfoFailed(client.GetErrorText()));
        return {};
    }
    CXmlDocument document;
    if (!document.LoadXml(client.GetAnswerText()))
        return {};
    const auto photos = document.SelectNodes("*/photo");
    if (!photos) {
        showError(ui, tessaport::texts::kNoPhotoTag);
        showError(ui, document.GetXml());
        return {};
    }
    const auto photo = photos->GetItem(0);
    if (!photo)
        return {};
    const auto children = photo->GetChildren();
    if (!children)
        return {};
    const auto dates = CXmlNode::FindChild(*children, "dates");
    return dates ? dates->GetAttribute("posted") : std::string();
}
