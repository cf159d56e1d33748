#pragma once
// Life of the loaded module: counts live objects and server locks so the
// host knows when the library may be unloaded. Thread-safe.

#include <atomic>

namespace platform {

class Module {
public:
    static Module& instance() noexcept;

    void objectCreated() noexcept { ++objects_; }
    void objectDestroyed() noexcept { --objects_; }
    void lock() noexcept { ++locks_; }
    void unlock() noexcept { --locks_; }

    long objectCount() const noexcept { return objects_.load(); }
    long lockCount() const noexcept { return locks_.load(); }
    /// True when no object is alive and no lock is held.
    bool canUnload() const noexcept { return objects_.load() == 0 && locks_.load() == 0; }

private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

/// Counts one live object for as long as it exists; a member of every
/// COM-style implementation class.
class ModuleObjectToken {
public:
    ModuleObjectToken() noexcept { Module::instance().objectCreated(); }
    ModuleObjectToken(const ModuleObjectToken&) noexcept { Module::instance().objectCreated(); }
    ModuleObjectToken& operator=(const ModuleObjectToken&) noexcept = default;
    ~ModuleObjectToken() { Module::instance().objectDestroyed(); }
};

} // namespace platform
