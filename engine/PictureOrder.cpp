/*
 * Lets engine code call the same functions whether or not pictures are processed in parallel. Each
 * thread has a gate pointer: without a gate the calls run directly, with one they wait for the
 * picture's turn and hand visible work to the batch thread. ScopedPictureOrderGate sets and
 * restores that pointer.
 */
#include "engine/PictureOrder.h"

#include "platform/ui/UserInterface.h"

#include <memory>

namespace engine {

namespace {

thread_local PictureOrderGate* t_gate = nullptr;

// Forwards every call to the batch's own interface on the batch's thread,
// once the picture holds its turn.
class OrderedUserInterface final : public platform::UserInterface {
public:
    explicit OrderedUserInterface(platform::UserInterface& own) : own_(own) {}
    platform::UserInterface& own() const { return own_; }

    platform::Answer showMessage(const std::string& text, const std::string& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override {
        return call([&] { return own_.showMessage(text, caption, buttons, icon); });
    }
    std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) override {
        return call([&] { return own_.pickFolder(title, startFolder); });
    }
    std::optional<std::string> pickFile(const std::string& title, const std::string& startFolder,
                                        const std::string& filter) override {
        return call([&] { return own_.pickFile(title, startFolder, filter); });
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t initial) override {
        return call([&] { return own_.pickColour(initial); });
    }
    void beep() override {
        // The returned 0 is a dummy, because call stores a result and cannot hold void.
        call([&] {
            own_.beep();
            return 0;
        });
    }
    bool openFolder(const std::string& folder) override {
        return call([&] { return own_.openFolder(folder); });
    }
    bool openLink(const std::string& url) override {
        return call([&] { return own_.openLink(url); });
    }

private:
    // The result type must be default constructible and assignable. Capturing by reference is
    // sound because onBatchThread returns only once the work has run. The wait comes first, as
    // only a picture holding its turn may use the batch thread; if it throws PictureAbandoned, the
    // user sees nothing.
    template <typename F> auto call(F f) -> decltype(f()) {
        decltype(f()) result{};
        if (!t_gate)
            return f();
        t_gate->wait();
        t_gate->onBatchThread([&] { result = f(); });
        return result;
    }

    platform::UserInterface& own_;
};

} // namespace

void waitForPictureOrder() {
    if (t_gate)
        t_gate->wait();
}

void runInPictureOrder(const std::function<void()>& work) {
    if (!t_gate) {
        work();
        return;
    }
    t_gate->wait();
    t_gate->onBatchThread(work);
}

bool holdsPictureOrder() {
    return !t_gate || t_gate->holds();
}

platform::UserInterface& orderedUserInterface(platform::UserInterface& own) {
    if (!t_gate)
        return own;
    // One per worker thread, made again only when another interface is asked for.
    thread_local std::unique_ptr<OrderedUserInterface> ordered;
    // Compares addresses, not contents. Asking for another interface destroys the old wrapper, so
    // a reference returned earlier on this thread is then no longer valid.
    if (!ordered || &ordered->own() != &own)
        ordered = std::make_unique<OrderedUserInterface>(own);
    return *ordered;
}

// Remembers the gate already installed, so nested scopes must end in reverse order.
ScopedPictureOrderGate::ScopedPictureOrderGate(PictureOrderGate& gate) : previous_(t_gate) {
    t_gate = &gate;
}

ScopedPictureOrderGate::~ScopedPictureOrderGate() {
    t_gate = previous_;
}

} // namespace engine
