#include "common/GuiProgram.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <vector>

namespace common {

namespace {

// What the message handler needs while the application object is made;
// Qt calls the handler from any thread, so it is guarded.
struct StartState {
    std::mutex lock;
    bool starting = false;
    std::string noDisplayLine;
    int exitCode = 1;
    QtMessageHandler previous = nullptr;
    struct Held {
        QtMsgType type;
        QString text;
        QByteArray category;
    };
    std::vector<Held> held;
};

StartState& state() {
    static StartState s;
    return s;
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    StartState& s = state();
    std::unique_lock guard(s.lock);
    if (s.starting) {
        if (type == QtFatalMsg) {
            // Qt is about to abort because no platform could start: the
            // reasons it printed would only repeat that.
            std::fputs(s.noDisplayLine.c_str(), stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
            std::_Exit(s.exitCode);
        }
        s.held.push_back({type, message, QByteArray(context.category ? context.category : "")});
        return;
    }
    QtMessageHandler previous = s.previous;
    guard.unlock();
    if (previous)
        previous(type, context, message);
}

} // namespace

std::unique_ptr<QApplication> GuiProgram::start(int& argc, char** argv, const std::string& name,
                                                const std::string& desktopEntry,
                                                const std::string& noDisplayLine, int exitCode) {
    StartState& s = state();
    {
        std::lock_guard guard(s.lock);
        s.starting = true;
        s.noDisplayLine = noDisplayLine;
        s.exitCode = exitCode;
        s.held.clear();
    }
    s.previous = qInstallMessageHandler(onQtMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    std::vector<StartState::Held> held;
    {
        std::lock_guard guard(s.lock);
        s.starting = false;
        held.swap(s.held);
    }
    // The display answered: what Qt said on the way is worth seeing after all.
    for (const StartState::Held& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        if (s.previous)
            s.previous(message.type, context, message.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
    QApplication::setApplicationName(QString::fromStdString(name));
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopEntry));
    return app;
}

bool GuiProgram::endsWithoutTeardown(std::string_view platformName) {
    return platformName.substr(0, 7) == "wayland";
}

int GuiProgram::finish(std::unique_ptr<QApplication> app, int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (!app)
        return code;
    if (!endsWithoutTeardown(QGuiApplication::platformName().toStdString())) {
        app.reset();
        return code;
    }
    // Windows still open (none should be) go first, so nothing is left
    // half-shown; then the process ends without the display's teardown.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::fflush(nullptr);
    std::_Exit(code);
}

std::string GuiProgram::displayVariables() {
    std::string out;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        if (!out.empty())
            out += ", ";
        out += std::string(name) + "=" + value;
    }
    return out;
}

} // namespace common
