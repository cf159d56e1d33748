/*
 * Checks that a picture's buffer can hold the rows it claims, and makes new zero-filled pictures.
 * The 24-bit and 1-bit entry points differ only in depth and bytes per row and share one check and
 * one allocator. Allocation first tries the buffer the calling thread last gave to recycleBuffer;
 * that slot is thread-local, so it needs no lock. Failure sets the last error, while success
 * leaves it untouched.
 */
#include "imaging/pixels/ImageBuffers.h"

#include "imaging/Error.h"
#include "imaging/Limits.h"

#include <cstdint>
#include <new>

namespace imaging {

namespace {

bool holdsRows(const Image& image, std::size_t rowBytes) {
    if (image.width <= 0 || image.height <= 0 || image.stride < rowBytes)
        return false;
    // Height is at least 1 here, so rows - 1 cannot wrap. Width 10, height 4 and stride 32 need 32
    // * 3 + 30 = 126 bytes.
    const auto rows = static_cast<std::size_t>(image.height);
    // The last row may be short of a full stride, as in buffers of other libraries.
    return image.pixels.size() >= image.stride * (rows - 1) + rowBytes;
}

Image allocate(int width, int height, int bitsPerPixel, std::size_t stride) {
    if (!dimensionsAllowed(width, height)) {
        setLastError(width <= 0 || height <= 0 ? Error::BadParameter : Error::TooLarge);
        return {};
    }
    Image image;
    try {
        // Plain pages: a huge-page hint made the kernel compact memory on
        // the first touch, which cost anything from nothing to a second.
        const std::size_t bytes = stride * static_cast<std::size_t>(height);
        image.pixels = reusedBuffer(bytes);
        // The vector arrives with size 0, so this zeroes every byte, old pixels of a reused buffer
        // included.
        image.pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return {};
    }
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.stride = stride;
    return image;
}

constexpr std::size_t kSmallestKept = std::size_t{1} << 20;
constexpr std::size_t kLargestKept = std::size_t{128} << 20;

thread_local std::vector<std::uint8_t> t_kept;

} // namespace

void recycleBuffer(std::vector<std::uint8_t>&& pixels) {
    const std::size_t capacity = pixels.capacity();
    if (capacity < kSmallestKept || capacity > kLargestKept)
        return;
    pixels.clear();
    t_kept = std::move(pixels);
}

std::vector<std::uint8_t> reusedBuffer(std::size_t bytes) {
    std::vector<std::uint8_t> buffer;
    // A kept 12 MiB serves requests of 6 to 12 MiB. The swap empties the slot, so no buffer is
    // handed out twice.
    if (t_kept.capacity() >= bytes && t_kept.capacity() / 2 <= bytes)
        buffer.swap(t_kept);
    return buffer;
}

bool isValidRgb(const Image& image) {
    return image.bitsPerPixel == 24 && holdsRows(image, static_cast<std::size_t>(image.width) * 3);
}

bool isValidBitmap(const Image& image) {
    return image.bitsPerPixel == 1 && holdsRows(image, (static_cast<std::size_t>(image.width) + 7) / 8);
}

Image allocateRgb(int width, int height) {
    return allocate(width, height, 24, static_cast<std::size_t>(width > 0 ? width : 0) * 3);
}

Image allocateBitmap(int width, int height) {
    return allocate(width, height, 1, (static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8);
}

} // namespace imaging
