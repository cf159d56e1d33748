#pragma once
// What keeps a batch that works on several pictures at once looking like one
// that works on them one after the other. Decoding, turning, resampling and
// encoding may overlap; everything a user or a later picture can see (a
// message box, a file written, copied or removed, a claim on an output) waits
// for the picture's turn, which comes when every earlier picture is done.
// Outside a parallel run every call here returns at once.

#include <functional>

namespace platform {
class UserInterface;
}

namespace engine {

/// Thrown on a worker by waitForPictureOrder() when the run stopped (a
/// cancel) before the calling picture's turn; the worker drops the picture,
/// which has done nothing visible yet.
struct PictureAbandoned {};

/// Waits until the calling picture may act visibly. Returns at once outside a
/// parallel run or once the picture holds its turn.
void waitForPictureOrder();

/// True when the calling picture may act visibly without waiting.
bool holdsPictureOrder();

/// Runs `work` as part of what the calling picture shows: at once outside a
/// parallel run; on a worker, in the picture's turn and on the thread that
/// runs the batch.
void runInPictureOrder(const std::function<void()>& work);

/// The interface the calling picture shows its messages through: `own`
/// outside a parallel run; on a worker, one that waits for the picture's
/// turn and then asks `own` on the thread that runs the batch (the dialog's
/// thread), so boxes appear one at a time, in picture order.
platform::UserInterface& orderedUserInterface(platform::UserInterface& own);

/// What a parallel run installs on each of its worker threads.
class PictureOrderGate {
public:
    virtual ~PictureOrderGate() = default;
    /// Blocks until the current picture holds its turn; throws PictureAbandoned.
    virtual void wait() = 0;
    virtual bool holds() const = 0;
    /// Runs `work` on the thread that runs the batch and returns when it ran.
    /// Only a picture holding its turn calls this.
    virtual void onBatchThread(const std::function<void()>& work) = 0;
};

/// Installs `gate` for the calling thread for this object's lifetime.
class ScopedPictureOrderGate {
public:
    explicit ScopedPictureOrderGate(PictureOrderGate& gate);
    ~ScopedPictureOrderGate();
    ScopedPictureOrderGate(const ScopedPictureOrderGate&) = delete;
    ScopedPictureOrderGate& operator=(const ScopedPictureOrderGate&) = delete;

private:
    PictureOrderGate* previous_;
};

} // namespace engine
