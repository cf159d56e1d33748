/*
 * Keeps a memory account for the calling thread in one thread-local state. A Scope swaps in its
 * own limit and operation and puts the old ones back when it ends, a Hold adds its bytes while it
 * lives, and admit() weighs held, picture, decoder and operation bytes against the limit. Nothing
 * is allocated here, so a decoder has to ask before it allocates. Scopes and Holds must end in
 * reverse order on the thread that made them, because they restore or subtract from shared state.
 */
#include "imaging/MemoryBudget.h"

#include "imaging/Error.h"

#include <limits>

namespace imaging {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct State {
    std::uint64_t limit = MemoryBudget::kDefaultBytes;
    const MemoryBudget::OperationBytes* operation = nullptr;
    std::uint64_t held = 0;
    std::uint64_t lastNeed = 0;
};

thread_local State tlsState;

// Saturates at kMax; a wrapped sum would look small and be admitted.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    return a > kMax - b ? kMax : a + b;
}

std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kMax / b ? kMax : a * b;
}

bool refuse(std::uint64_t need) {
    tlsState.lastNeed = need;
    setLastError(Error::OverBudget);
    return false;
}

} // namespace

std::uint64_t MemoryBudget::pictureBytes(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    if (width <= 0 || height <= 0)
        return 0;
    const auto w = static_cast<std::uint64_t>(width);
    // A 1-bit row is rounded up to whole bytes: 10 pixels take (10 + 7) / 8 = 2.
    const std::uint64_t row = bitsPerPixel == 1 ? add(w, 7) / 8 : multiply(w, 3);
    return multiply(row, static_cast<std::uint64_t>(height));
}

MemoryBudget::OperationBytes MemoryBudget::copiesOfPicture(unsigned count) {
    return [count](int width, int height, int bitsPerPixel) {
        return multiply(pictureBytes(width, height, bitsPerPixel), count);
    };
}

// The old state is saved before the body overwrites it. The state then points at own_ inside this
// object, so a Scope must stay where it was built. Held bytes restart at 0, so an outer Hold does
// not count against the inner limit.
MemoryBudget::Scope::Scope(std::uint64_t limitBytes, OperationBytes operation)
    : limit_(tlsState.limit), operation_(tlsState.operation), held_(tlsState.held),
      own_(std::move(operation)) {
    tlsState.limit = limitBytes;
    tlsState.operation = own_ ? &own_ : nullptr;
    tlsState.held = 0;
}

MemoryBudget::Scope::~Scope() {
    tlsState.limit = limit_;
    tlsState.operation = operation_;
    tlsState.held = held_;
}

MemoryBudget::Hold::Hold(std::uint64_t bytes) : bytes_(bytes), ok_(false) {
    const std::uint64_t need = add(tlsState.held, bytes);
    if (need > tlsState.limit) {
        refuse(need);
        return;
    }
    tlsState.held = need;
    ok_ = true;
}

// A refused Hold added nothing, so subtracting its bytes would falsify the account.
MemoryBudget::Hold::~Hold() {
    if (ok_)
        tlsState.held -= bytes_;
}

bool MemoryBudget::admit(std::int64_t width, std::int64_t height, int bitsPerPixel,
                         std::uint64_t decoderBytes) {
    std::uint64_t need = add(add(tlsState.held, pictureBytes(width, height, bitsPerPixel)), decoderBytes);
    if (tlsState.operation && width > 0 && height > 0 && width <= std::numeric_limits<int>::max() &&
        height <= std::numeric_limits<int>::max())
        need =
            add(need, (*tlsState.operation)(static_cast<int>(width), static_cast<int>(height), bitsPerPixel));
    if (need > tlsState.limit)
        return refuse(need);
    return true;
}

std::uint64_t MemoryBudget::limit() {
    return tlsState.limit;
}

std::uint64_t MemoryBudget::lastNeed() {
    return tlsState.lastNeed;
}

} // namespace imaging
