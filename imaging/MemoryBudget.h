#pragma once
// How much memory the work on one picture may take. The size caps of the
// readers (kMaxPixels) still let a small file claim hundreds of megabytes;
// the budget decides before anything is allocated whether the decoded
// picture, the decoder's own buffers, anything held while reading and the
// buffers of the operation that follows (a rotated copy, a resized one, an
// encoded one) fit together, and refuses the picture (OverBudget) when they
// do not, rather than let the system swap.
//
// The limit belongs to the calling thread: a Scope sets it for the work on
// one picture; without one the default applies and no operation is counted.
//
// The memory itself is one pool for the whole process, shared by the
// pictures a batch works on at once: while an Account is open on a thread,
// what its picture is admitted (and what it holds while reading) stays
// reserved until the account closes, and a picture waits until what it
// needs is free. Pictures are served in their order (the account's
// number), so a large one is never starved by smaller ones behind it, and a
// picture that would have the pool to itself never waits.

#include <cstdint>
#include <functional>

namespace imaging {

class MemoryBudget {
public:
    /// One gigabyte for the whole work on a picture.
    static constexpr std::uint64_t kDefaultBytes = 1ull << 30;

    /// Bytes an operation needs beyond the decoded picture, from the size
    /// and depth (24 or 1 bits per pixel) of the picture as decoded.
    using OperationBytes = std::function<std::uint64_t(int width, int height, int bitsPerPixel)>;

    /// Bytes a picture of that size takes decoded (3 per pixel, or rows of
    /// packed bits at 1 bit per pixel); saturates instead of overflowing.
    static std::uint64_t pictureBytes(std::int64_t width, std::int64_t height, int bitsPerPixel);
    /// An operation that makes `count` more pictures of the decoded size.
    static OperationBytes copiesOfPicture(unsigned count);

    /// Sets the calling thread's budget for its lifetime; scopes nest.
    class Scope {
    public:
        explicit Scope(std::uint64_t limitBytes, OperationBytes operation = {});
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::uint64_t limit_;
        const OperationBytes* operation_;
        std::uint64_t held_;
        OperationBytes own_;
    };

    /// Memory taken while reading, before the picture's size is known (the
    /// file read into memory), counted for as long as the object lives.
    class Hold {
    public:
        explicit Hold(std::uint64_t bytes);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        /// False, with the last error OverBudget, when the bytes did not fit.
        bool ok() const { return ok_; }

    private:
        std::uint64_t bytes_;
        bool ok_;
    };

    /// True when decoding a `width` x `height` picture at `bitsPerPixel`
    /// with `decoderBytes` of the decoder's own buffers fits the calling
    /// thread's budget together with what is held and the operation's
    /// buffers. Otherwise false with the last error OverBudget.
    static bool admit(std::int64_t width, std::int64_t height, int bitsPerPixel,
                      std::uint64_t decoderBytes = 0);

    /// What one picture reserves of the process's pool while it is worked
    /// on, from the calling thread: what Hold and admit() take for it is
    /// kept until the account closes. Accounts nest (the inner one counts).
    class Account {
    public:
        /// `order` ranks the picture: lower numbers are served first.
        explicit Account(std::uint64_t order);
        ~Account();
        Account(const Account&) = delete;
        Account& operator=(const Account&) = delete;
        /// Bytes this account holds of the pool.
        std::uint64_t reserved() const;

    private:
        friend class MemoryBudget;
        std::uint64_t order_;
        std::uint64_t reserved_ = 0;
        Account* previous_;
    };

    /// Calls `onWait` (from the waiting thread; it may call waiting())
    /// whenever a picture starts waiting for memory, for as
    /// long as the object lives: a batch that holds pictures back for their
    /// turn must let go of them when the earliest one is waiting.
    class WaitWatch {
    public:
        explicit WaitWatch(std::function<void()> onWait);
        ~WaitWatch();
        WaitWatch(const WaitWatch&) = delete;
        WaitWatch& operator=(const WaitWatch&) = delete;

    private:
        std::function<void()> onWait_;
    };

    /// True while the picture of account `order` waits for memory.
    static bool waiting(std::uint64_t order);
    /// Bytes reserved by all open accounts.
    static std::uint64_t reservedBytes();

    /// The calling thread's limit in bytes.
    static std::uint64_t limit();
    /// What the last refused picture would have needed, in bytes.
    static std::uint64_t lastNeed();

private:
    /// Takes `bytes` of the pool for the calling thread's account, waiting
    /// until they fit within `limit`; nothing without an account.
    static void reserve(std::uint64_t bytes, std::uint64_t limit);
    /// Gives back `bytes` that the account's picture has freed.
    static void release(std::uint64_t bytes);
};

} // namespace imaging
