#pragma once
// How much memory the work on one picture may take. The size caps of the
// readers (kMaxPixels) still let a small file claim hundreds of megabytes;
// the budget decides before anything is allocated whether the decoded
// picture, the decoder's own buffers, anything held while reading and the
// buffers of the operation that follows (a rotated copy, a resized one, an
// encoded one) fit together, and refuses the picture (OverBudget) when they
// do not, rather than let the system swap.
//
// The budget belongs to the calling thread: a Scope sets it for the work on
// one picture; without one the default applies and no operation is counted.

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

    /// The calling thread's limit in bytes.
    static std::uint64_t limit();
    /// What the last refused picture would have needed, in bytes.
    static std::uint64_t lastNeed();
};

} // namespace imaging
