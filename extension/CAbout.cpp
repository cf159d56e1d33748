/*
 * Shows the About dialog and starts the mail program or the browser from it. The constructor fills
 * the form with texts from the string table and connects the buttons. The mail button sends the
 * link built by mailLink(), which encodes the address and the subject separately, to the user
 * interface; the homepage button calls the launcher given to the constructor. When either cannot
 * be started, a warning names the address, so the user can still use it by hand.
 */
#include "extension/CAbout.h"

#include "dialogs/widgets/WindowPlacement.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "ui_CAbout.h"

#include <QPushButton>
#include <algorithm>

namespace {

namespace strings = settings::strings;

std::string text(strings::StringId id) {
    return settings::LoadLocalizedString(id);
}

QString qtext(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

CAbout::CAbout(platform::UserInterface& ui, extension::BrowserLauncher browser, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::CAbout>()), ui_(ui), browser_(std::move(browser)) {
    form_->setupUi(this);
    setWindowTitle(qtext(text(strings::kAboutTitle)));
    form_->versionLabel->setText(qtext(versionLine()));
    form_->supportLabel->setText(qtext(text(strings::kSupportInfo)));
    form_->homepageLabel->setText(qtext(text(strings::kHomepage)));
    // With `this` as context, the connections end with the dialog, so the lambdas never run on a
    // destroyed one.
    connect(form_->composeMailButton, &QPushButton::clicked, this, [this] { composeMail(); });
    connect(form_->openHomepageButton, &QPushButton::clicked, this, [this] { openHomepage(); });
    connect(form_->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    form_->closeButton->setDefault(true);
    // The two action buttons line up as one column.
    const int width =
        std::max(form_->composeMailButton->sizeHint().width(), form_->openHomepageButton->sizeHint().width());
    form_->composeMailButton->setMinimumWidth(width);
    form_->openHomepageButton->setMinimumWidth(width);
    dialogs::WindowPlacement::install(*this, dialogs::WindowPlacement::Buttons::Close);
}

// Defined here because the header only declares Ui::CAbout, and the unique_ptr needs the complete
// type to delete it.
CAbout::~CAbout() = default;

std::string CAbout::versionLine() {
    return text(strings::kVersionText) + " (" + text(strings::kBuildCode) + ")";
}

std::string CAbout::mailSubject() {
    return "Support request: Lumetra Pro " + text(strings::kVersionNumber) + " (" +
           text(strings::kBuildCode) + ")";
}

std::string CAbout::mailLink() {
    // The address comes from the string table, which a language pack may
    // replace: encoding it keeps "?" or "&" there from adding fields.
    return "mailto:" + percentEncode(text(strings::kSupportMailAddress), "@") +
           "?subject=" + percentEncode(mailSubject());
}

// Works byte by byte, so UTF-8 text comes out as one %XX per byte: "é" (C3 A9) becomes "%C3%A9". A
// "%" is encoded too, as "%25", so text that is already encoded must not be passed in.
std::string CAbout::percentEncode(std::string_view in, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case, with every byte encoded as three characters.
    out.reserve(in.size() * 3);
    for (const char ch : in) {
        // A plain char may be negative, which would make c >> 4 a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        // A zero byte is encoded as "%00" even if `keep` contains it.
        if (unreserved || (c != 0 && keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            // High half first: "?" is 0x3F, so 3 and 15 give "%3F".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

void CAbout::composeMail() {
    // The message shows the plain address, not the encoded link.
    if (!ui_.openLink(mailLink()))
        ui_.showMessage(
            settings::formatMessage(text(strings::kMailNotStarted), {text(strings::kSupportMailAddress)}),
            text(strings::kAboutTitle), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

void CAbout::openHomepage() {
    const std::string homepage = text(strings::kHomepage);
    // An empty launcher counts as a browser that did not start.
    if (browser_ && browser_(homepage))
        return;
    ui_.showMessage(settings::formatMessage(text(strings::kBrowserNotStarted), {homepage}),
                    text(strings::kAboutTitle), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}
