#pragma once
// The temporary files this process is writing, kept where a signal handler
// can reach them: SIGINT and SIGTERM remove them, then end the process as the
// signal would have. Registration and the handler use only fixed storage and
// lock-free atomics, so the handler stays async-signal-safe.

namespace platform {

class TemporaryFiles {
public:
    /// Slots for names at once; a file that finds none is not removed on a
    /// signal (the next run's sweep takes it).
    static constexpr int kSlots = 64;

    /// Records `path` (a full path); returns its slot, or -1 when the table
    /// is full or the path too long. Installs the signal handlers on first use,
    /// where the signals still have their default action.
    static int add(const char* path);
    /// Brackets the creation and add() of a temporary file, with the
    /// terminating signals blocked on the calling thread. A signal handled on
    /// another thread waits for every creation under way before it removes
    /// the files, and after it began none starts: beginCreate() is then false
    /// and nothing may be created. Call endCreate() after a true one.
    static bool beginCreate();
    static void endCreate();
    /// Forgets the name in `slot` (no-op for -1).
    static void remove(int slot);
    /// Unlinks every recorded name. Async-signal-safe.
    static void removeAll();
    /// How many names are recorded (for tests).
    static int count();
};

} // namespace platform
