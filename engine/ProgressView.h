#pragma once
// What the runner tells the progress display. Calls arrive on the batch
// thread, which runs no event loop of its own: an implementation that draws
// must repaint synchronously.

#include <cstddef>
#include <string>

namespace engine {

class ProgressView {
public:
    virtual ~ProgressView() = default;
    /// The run starts over `total` steps.
    virtual void begin(int total) = 0;
    /// One step is done.
    virtual void step() = 0;
    /// Work on the picture at `index` of the list, `picture`, starts now.
    virtual void working(std::size_t /*index*/, const std::string& /*picture*/) {}
};

/// A progress display that shows nothing.
class NullProgressView final : public ProgressView {
public:
    void begin(int) override {}
    void step() override {}
};

} // namespace engine
