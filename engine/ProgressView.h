#pragma once
// What the runner tells the progress display. Calls arrive on the batch
// thread, with no event loop running in between: an implementation that
// draws must repaint synchronously.

namespace engine {

class ProgressView {
public:
    virtual ~ProgressView() = default;
    /// The run starts over `total` steps.
    virtual void begin(int total) = 0;
    /// One step is done.
    virtual void step() = 0;
};

/// A progress display that shows nothing.
class NullProgressView final : public ProgressView {
public:
    void begin(int) override {}
    void step() override {}
};

} // namespace engine
