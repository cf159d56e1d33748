#pragma once
// The About dialog: the program version with its build code, the support
// text with a button that starts a mail to support, and the homepage with
// a button that opens it in the browser.

#include "extension/ShellExtServices.h"

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class UserInterface;
}
namespace Ui {
class CAbout;
}

class CAbout : public QDialog {
    Q_OBJECT
public:
    /// `ui` opens the mail link and must outlive the dialog; `browser` opens
    /// the homepage.
    CAbout(platform::UserInterface& ui, extension::BrowserLauncher browser, QWidget* parent = nullptr);
    ~CAbout() override;

    /// "Lumetra Pro Version 2.5 (080909)": the version text and the build code.
    static std::string versionLine();
    /// "Support request: Lumetra Pro 2.5 (080909)".
    static std::string mailSubject();
    /// The mailto: link to the support address with the subject, percent-encoded.
    static std::string mailLink();
    /// `text` with every byte outside the unreserved URI characters (and
    /// those in `keep`) written as %XX.
    static std::string percentEncode(std::string_view text, std::string_view keep = {});

    /// The "Compose New Mail Message" button; says so when no mail program
    /// could be started.
    void composeMail();
    /// The "Open in New Browser Window" button; says so when no browser
    /// could be started.
    void openHomepage();

private:
    std::unique_ptr<Ui::CAbout> form_;
    platform::UserInterface& ui_;
    extension::BrowserLauncher browser_;
};
