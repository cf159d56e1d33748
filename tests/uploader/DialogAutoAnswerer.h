#pragma once
// Answers the real Qt dialogs of a run as a user would: whenever a modal
// window opens it is recorded and, when the script holds an answer for its
// class, the button with that text is clicked. Past its deadline it closes
// whatever is open (answering questions with their first button), so a test
// never hangs.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

class DialogAutoAnswerer final : public QObject {
    Q_OBJECT
public:
    explicit DialogAutoAnswerer(int deadlineMs = 60000);

    /// Button texts per class name ("CAuthDlg", "QMessageBox"), front first;
    /// '&' in button texts is ignored.
    std::map<QString, std::deque<QString>> answers;
    /// Runs once for every window when it is first seen, before answering.
    std::function<void(QWidget*)> onShow;
    /// Dialogs in the order they appeared: class name, then ": " and the
    /// text of its "header" label or the message box's text.
    std::vector<std::string> seen;

    bool TimedOut() const { return timedOut_; }

protected:
    /// Notes every dialog as it appears, however briefly it stays.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();
    void Answer(QWidget* window);

    QTimer timer_;
    QElapsedTimer clock_;
    int deadlineMs_;
    bool timedOut_ = false;
};

} // namespace testing_support
