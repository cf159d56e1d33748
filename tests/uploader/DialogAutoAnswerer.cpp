#include "DialogAutoAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>

namespace testing_support {

namespace {

// Long enough for a window to be laid out and painted once.
constexpr qint64 kAnswerDelayMs = 60;
constexpr const char* kRecorded = "lumetraTestRecorded";
constexpr const char* kSeen = "lumetraTestSeen";
constexpr const char* kSince = "lumetraTestSince";
constexpr const char* kAnswered = "lumetraTestAnswered";

QString describe(QWidget* window) {
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        text = box->text();
    else if (auto* header = window->findChild<QLabel*>(QStringLiteral("header")))
        text = header->text();
    const QString name = QString::fromLatin1(window->metaObject()->className());
    return text.isEmpty() ? name : name + QStringLiteral(": ") + text;
}

QAbstractButton* buttonWithText(QWidget* window, const QString& text) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

} // namespace

DialogAutoAnswerer::DialogAutoAnswerer(int deadlineMs) : deadlineMs_(deadlineMs) {
    clock_.start();
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &DialogAutoAnswerer::Poll);
    timer_.start(20);
}

bool DialogAutoAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && !dialog->property(kRecorded).toBool()) {
            dialog->setProperty(kRecorded, true);
            seen.push_back(describe(dialog).toStdString());
        }
    }
    return QObject::eventFilter(watched, event);
}

void DialogAutoAnswerer::Poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible())
        return;
    // Marked on the window itself: a window seen again after a message box
    // over it closed is not new, a new one at a reused address is.
    if (!window->property(kSeen).toBool()) {
        window->setProperty(kSeen, true);
        window->setProperty(kSince, clock_.elapsed());
        if (onShow)
            onShow(window);
    }
    if (clock_.elapsed() > deadlineMs_) {
        timedOut_ = true;
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            const auto buttons = box->buttons();
            if (!buttons.isEmpty())
                QMetaObject::invokeMethod(buttons.front(), &QAbstractButton::click, Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return;
    }
    if (!window->property(kAnswered).toBool() &&
        clock_.elapsed() - window->property(kSince).toLongLong() >= kAnswerDelayMs)
        Answer(window);
}

void DialogAutoAnswerer::Answer(QWidget* window) {
    auto& queue = answers[QString::fromLatin1(window->metaObject()->className())];
    if (queue.empty())
        return;
    if (QAbstractButton* button = buttonWithText(window, queue.front())) {
        queue.pop_front();
        window->setProperty(kAnswered, true);
        // Clicked once this poll has returned: a click that opens a message
        // box runs a nested event loop, in which this poll's timer must be
        // free to fire again and answer that box.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }
}

} // namespace testing_support
