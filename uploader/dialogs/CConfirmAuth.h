#pragma once
// Asks the user to confirm that access was granted on the web site; "OK"
// exchanges the frob (or, in the OAuth sign-in, the verifier) for a token.
// In the OAuth sign-in it also offers a box for the code the service shows
// when the browser cannot come back to the program, and goes on by itself
// once the browser has come back.

#include "uploader/FlowUi.h"
#include "uploader/dialogs/UploaderDialog.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class CConfirmAuth;
}
namespace platform {
class UserInterface;
}

class CConfirmAuth : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    using CodeAction = std::function<bool(const std::string& code, platform::UserInterface&)>;

    /// "OK" runs `onOk` with message boxes over this dialog: true closes
    /// with OK, false with Cancel.
    explicit CConfirmAuth(std::function<bool(platform::UserInterface&)> onOk, QWidget* parent = nullptr);
    /// With the code box: `poll` is asked every kPollMs; once it says
    /// Arrived, `onOk` runs with an empty code as if OK had been clicked.
    /// "OK" is usable once a code is typed and runs `onOk` with it.
    CConfirmAuth(std::function<tessaport::BrowserReturn()> poll, CodeAction onOk, QWidget* parent = nullptr);
    ~CConfirmAuth() override;

    static constexpr int kPollMs = 100;

    /// True when the window offers the code box.
    bool HasCodeBox() const;
    /// The text below the code box.
    QString StatusText() const;

protected:
    /// Starts asking where the browser's return stands.
    void showEvent(QShowEvent* event) override;

private:
    void pressOk();
    void pollBrowser();
    void finish(bool ok);
    void updateOk();

    std::unique_ptr<Ui::CConfirmAuth> form_;
    std::function<bool(platform::UserInterface&)> onOk_;
    std::function<tessaport::BrowserReturn()> poll_;
    CodeAction onCodeOk_;
    QTimer pollTimer_;
    bool busy_ = false;
};
