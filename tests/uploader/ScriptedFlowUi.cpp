/*
 * Plays the user in the uploader's dialogs. Each Show method notes the dialog in shown, takes the
 * next scripted answer through next(), and runs the callback that the real button would run, so
 * the caller's own logic is exercised. The upload dialog instead starts the real worker on a
 * second thread, with a port that records its calls, and waits for it to end. Answers are queued
 * per dialog name, and a dialog with an empty queue gets its default.
 */
#include "ScriptedFlowUi.h"

#include "uploader/CPhotoUploader.h"
#include "uploader/UploadThreadProc.h"
#include "uploader/UploaderTexts.h"

#include <chrono>
#include <thread>

namespace testing_support {

using tessaport::ClosingChoice;
using tessaport::DialogResult;
using tessaport::LoginChoice;

namespace {

// Anything but "ok" counts as Cancel, including a misspelt answer.
DialogResult okOrCancel(const std::string& answer) {
    return answer == "ok" ? DialogResult::Ok : DialogResult::Cancel;
}

// The worker's calls, recorded under a lock (the worker is another thread).
class RecordingPort final : public tessaport::UploadWindowPort {
public:
    // The port keeps references only, so record, engine and callback must outlive it.
    RecordingPort(ScriptedFlowUi::UploadRecord& record, CPhotoUploader& engine,
                  const std::function<void(CPhotoUploader&, int)>& onPosition)
        : record_(record), engine_(engine), onPosition_(onPosition) {}

    void SetRange(int lower, int upper) override {
        add("range:" + std::to_string(lower) + "-" + std::to_string(upper));
    }
    void SetPosition(int position) override {
        {
            // The lock ends with this block, before the callback runs. The mutex is not recursive,
            // so a callback that led back into the port while it was held would deadlock.
            const std::lock_guard<std::mutex> lock(mutex_);
            record_.positions.push_back(position);
        }
        if (onPosition_)
            onPosition_(engine_, position);
    }
    void SetCompletedText(const std::string& text) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        record_.completedTexts.push_back(text);
    }
    void SetUploadingText(const std::string& text) override { add("text:" + text); }
    void SetThumbnail(std::optional<imaging::Image> thumbnail) override {
        add(thumbnail ? "thumb:" + std::to_string(thumbnail->width) + "x" + std::to_string(thumbnail->height)
                      : std::string("nothumb"));
    }
    void CloseWindow(bool ok) override {
        add(ok ? "close:ok" : "close:cancel");
        // Written without the lock: it is read only after the worker has been joined.
        closedOk = ok;
    }

    bool closedOk = false;

private:
    void add(const std::string& event) {
        const std::lock_guard<std::mutex> lock(mutex_);
        record_.events.push_back(event);
    }

    ScriptedFlowUi::UploadRecord& record_;
    CPhotoUploader& engine_;
    const std::function<void(CPhotoUploader&, int)>& onPosition_;
    std::mutex mutex_;
};

} // namespace

// onShow runs before the queue is looked at, so it can still script the answer to the very dialog
// being opened.
std::string ScriptedFlowUi::next(const std::string& dialog, const std::string& fallback) {
    if (onShow)
        onShow(dialog);
    auto& queue = answers[dialog];
    if (queue.empty())
        return fallback;
    // Copied out first, because pop_front destroys the element that front refers to.
    std::string answer = queue.front();
    queue.pop_front();
    return answer;
}

bool ScriptedFlowUi::ShowConnect(const std::function<bool()>& testConnection) {
    shown.push_back("CConnectDlg");
    if (next("CConnectDlg", "wait") == "escape")
        return false;
    return testConnection();
}

void ScriptedFlowUi::ShowLoginFailed() {
    shown.push_back("CLoginFailedDlg:" + std::string(tessaport::texts::kLoginFailedHeader));
    // The answer makes no difference, but the call still triggers onShow and uses up a queued
    // entry.
    next("CLoginFailedDlg", "ok");
}

DialogResult ScriptedFlowUi::ShowAuth(const std::function<bool(platform::UserInterface&)>& onOk) {
    shown.push_back("CAuthDlg");
    const std::string answer = next("CAuthDlg", "ok");
    if (answer != "ok")
        return DialogResult::Cancel;
    // A callback that reports failure turns OK into Cancel.
    return onOk(messages) ? DialogResult::Ok : DialogResult::Cancel;
}

DialogResult ScriptedFlowUi::ShowConfirmAuth(const std::function<bool(platform::UserInterface&)>& onOk) {
    shown.push_back("CConfirmAuth");
    const std::string answer = next("CConfirmAuth", "ok");
    if (answer != "ok")
        return DialogResult::Cancel;
    return onOk(messages) ? DialogResult::Ok : DialogResult::Cancel;
}

DialogResult ScriptedFlowUi::ShowConfirmAuthCode(
    const std::function<tessaport::BrowserReturn()>& poll,
    const std::function<bool(const std::string&, platform::UserInterface&)>& onOk) {
    // Shares its name, and so its answer queue, with the confirmation that takes no code.
    shown.push_back("CConfirmAuth");
    const std::string answer = next("CConfirmAuth", "ok");
    // Answers at once, without polling: "code:12-34" hands "12-34" to the callback, the prefix
    // being five characters long.
    if (answer.rfind("code:", 0) == 0)
        return onOk(answer.substr(5), messages) ? DialogResult::Ok : DialogResult::Cancel;
    if (answer != "ok" && answer.rfind("late:", 0) != 0)
        return DialogResult::Cancel;
    // As the window does: poll until the browser is back or given up.
    auto state = tessaport::BrowserReturn::Waiting;
    // The steady clock keeps the one-minute limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Polls at least once. If time runs out the state is still Waiting, which is treated below
    // like a browser that was given up.
    while ((state = poll()) == tessaport::BrowserReturn::Waiting &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The empty text means that nothing was pasted, as the browser came back by itself.
    if (state == tessaport::BrowserReturn::Arrived)
        return onOk("", messages) ? DialogResult::Ok : DialogResult::Cancel;
    shown.push_back("CConfirmAuth:gave up");
    // After giving up, only a "late:" answer still has a code to offer; a plain "ok" ends as
    // Cancel.
    if (answer.rfind("late:", 0) == 0)
        return onOk(answer.substr(5), messages) ? DialogResult::Ok : DialogResult::Cancel;
    return DialogResult::Cancel;
}

LoginChoice ScriptedFlowUi::ShowLogin(const std::string& userName) {
    shown.push_back("CLoginDlg:" + tessaport::texts::SignedInAs(userName));
    const std::string answer = next("CLoginDlg", "ok");
    if (answer == "ok")
        return LoginChoice::StartUpload;
    return answer == "changeuser" ? LoginChoice::ChangeUser : LoginChoice::Cancel;
}

DialogResult ScriptedFlowUi::ShowSwitchUserLogin(const std::function<void()>& onOk) {
    shown.push_back("CSwitchUserLogin");
    const std::string answer = next("CSwitchUserLogin", "ok");
    // This callback returns nothing, so it cannot turn the answer into Cancel.
    if (answer == "ok")
        onOk();
    return okOrCancel(answer);
}

DialogResult ScriptedFlowUi::ShowSwitchUser() {
    shown.push_back("CSwitchUser");
    return okOrCancel(next("CSwitchUser", "ok"));
}

DialogResult ScriptedFlowUi::ShowUpload(CPhotoUploader& engine) {
    shown.push_back("CSkyloftDlg:" + tessaport::texts::TotalBytesToSend(engine.GetTotalBytes()));
    // The answer is ignored; the call gives onShow its chance to act before the worker starts.
    next("CSkyloftDlg", "");
    // The record is not cleared first, so a second upload adds to the entries of the first.
    RecordingPort port(upload, engine, onPosition);
    std::thread worker([&] { UploadThreadProc(engine, port, thumbnailBox); });
    // The worker uses the local port by reference and must end before this method returns. Joining
    // also makes its last writes visible to the line below.
    worker.join();
    return port.closedOk ? DialogResult::Ok : DialogResult::Cancel;
}

ClosingChoice ScriptedFlowUi::ShowUploadFinish() {
    shown.push_back("CUploadFinish");
    // "go" is the default here, so a test has to script another answer to close with OK.
    return next("CUploadFinish", "go") == "go" ? ClosingChoice::GoToFlickr : ClosingChoice::Ok;
}

// The two counts are kept in the recorded text, where a test can check how many photos arrived out
// of those listed.
ClosingChoice ScriptedFlowUi::ShowUploadError(std::size_t received, std::size_t listed) {
    shown.push_back("CUploadError:" + tessaport::texts::UploadedOf(received, listed));
    return next("CUploadError", "go") == "go" ? ClosingChoice::GoToFlickr : ClosingChoice::Ok;
}

} // namespace testing_support
