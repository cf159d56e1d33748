#pragma once
// The fixed texts tessaport shows, and the few texts it fills in.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaport::texts {

/// Caption of every window and message box.
inline constexpr const char* kCaption = "Lumetra Pro - Upload to Flickr";
/// Caption of the lost-connection dialog (one blank more at its end).
inline constexpr const char* kCaptionLostConnection = "Lumetra Pro - Upload to Flickr ";

inline constexpr const char* kConnecting = "Connecting with Flickr";
inline constexpr const char* kConnectingBusy = "Connecting with Flickr...";

inline constexpr const char* kLoginFailedHeader = "Failed connecting to Flickr!";
inline constexpr const char* kLoginFailedTips =
    "Tips:\r\na) make sure your internet connection is working properly.\r\nb) check firewall settings and "
    "give permission to Lumetra Pro.\r\nc) try to visit Flickr in a web browser to see if it works.";

inline constexpr const char* kAuthHeader =
    "Lumetra Pro needs permission\r\n to connect to your Flickr account.";
inline constexpr const char* kAuthText = "The permission is granted on the Flickr web site.\r\nClick OK to "
                                         "visit Flickr, then come back to continue.";

inline constexpr const char* kConfirmAuthHeader =
    "If you allowed Lumetra Pro access\r\nto your Flickr account, "
    "you can now\r\n click OK to confirm that and continue.";
inline constexpr const char* kNotAllowed =
    "Error! Lumetra Pro is not allowed to access your Flickr account.\r\n Please try to upload images again "
    "\r\n and make sure you give access permission when asked for.";

inline constexpr const char* kReadyToUpload = "Ready to upload images.";
inline constexpr const char* kStartUpload = "Start Upload ";
inline constexpr const char* kChangeUser = "Change User ";

inline constexpr const char* kSwitchUserLoginHeader =
    "NOTE: to change user you have to sign in\r\nas a different user on the Flickr web site.\r\n\r\n";
inline constexpr const char* kSwitchUserLoginText = "Click OK to visit Flickr, then come back to continue.";

inline constexpr const char* kSwitchUserHeader =
    "If you've signed in as a different user \r\non the Flickr web "
    "site, you can now\r\nclick OK to confirm that and continue.";

inline constexpr const char* kUploadingImageFile = "Uploading image file:";
inline constexpr const char* kTotalBytes = "Total bytes to send: ";
inline constexpr const char* kCompleted = "Completed:";
inline constexpr const char* kUploadedSuccessfully = "Images uploaded succesfully!";
inline constexpr const char* kCancelQuestion = "Are you sure want to cancel uploading?";

inline constexpr const char* kFinishHeader = "Finished uploading images.";
inline constexpr const char* kFinishText =
    "You can now visit the Flickr web site\r\n to add titles, descriptions, tags...";
inline constexpr const char* kErrorHeader = "Lost connection with Flickr during upload!";
inline constexpr const char* kErrorText =
    "You can now try to access the Flickr web site \r\n to check uploaded images.";
inline constexpr const char* kGoToFlickr = "Go to Flickr";

inline constexpr const char* kNoPhotoTag = "No photo tag in xml document";

/// Shown instead of everything else when the installation's API key and
/// secret were never entered.
inline constexpr const char* kNoCredentials =
    "Lumetra Pro has no API key and secret for Flickr yet.\r\nTo enter them, run this command in a "
    "terminal:\r\n\r\n    tessaport --set-credentials";

// The OAuth sign-in.
/// Above the code box of the confirmation window.
inline constexpr const char* kPasteCode =
    "If your browser cannot come back to Lumetra Pro, paste the code Flickr shows:";
/// Below the code box while the browser's return is awaited.
inline constexpr const char* kWaitingForBrowser = "Waiting for Flickr's answer in your browser...";
/// Below the code box once the browser's return is no longer awaited.
inline constexpr const char* kBrowserDidNotReturn =
    "Your browser did not come back: paste the code Flickr shows, then click OK.";
/// The page the browser shows when it brought the answer back.
inline constexpr const char* kCallbackReceivedPage =
    "Lumetra Pro has received Flickr's answer. You can close this page and return to Lumetra Pro.";
/// The page for anything else sent to the program's address.
inline constexpr const char* kCallbackRefusedPage =
    "This is not the answer Lumetra Pro is waiting for. Please return to Lumetra Pro.";
/// The temporary credentials were refused; then the service's message.
inline constexpr const char* kSignInRefused = "Flickr did not start the sign-in:\r\n";

/// "Signed in as %s" with `userName`.
std::string SignedInAs(const std::string& userName);
/// "Uploading image file: %d of %d".
std::string UploadingFile(std::size_t number, std::size_t count);
/// "Total bytes to send: %.2f MB" with `bytes` / 1048576, always with a dot.
std::string TotalBytesToSend(std::uint64_t bytes);
/// "%d of %d image files uploaded successfully".
std::string UploadedOf(std::size_t received, std::size_t listed);
/// "Method 'getInfo' method.\r\n %s" with the client's error text.
std::string GetInfoFailed(const std::string& errorText);

/// `text` with its "\r\n" line ends as "\n", for widgets of this platform.
std::string ForDisplay(const std::string& text);

} // namespace tessaport::texts
