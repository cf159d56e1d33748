#include "uploader/MakeThumbnail.h"

#include "imaging/IS40Files.h"
#include "imaging/IS40Pixels.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/codecs/FormatDetection.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/UniqueFd.h"
#include "uploader/FitInBox.h"

#include <cerrno>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes read from each end of a file to recognise it: the signatures sit
// at the head, a TGA footer at the tail.
constexpr std::size_t kEdgeBytes = 64 * 1024;

bool readAt(int fd, std::uint8_t* to, std::size_t count, off_t at) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, to + got, count - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct Unmap {
    std::size_t size;
    void operator()(std::uint8_t* bytes) const { ::munmap(bytes, size); }
};

// Whether the open file of `size` bytes holds a picture the library reads,
// from its head and tail alone. Detection also weighs the length (a TGA
// must be long enough for its pixels): the bytes sit at their offsets in a
// mapping of the whole length whose untouched middle costs no memory.
bool isPicture(int fd, std::size_t size) {
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    const std::unique_ptr<std::uint8_t, Unmap> bytes(static_cast<std::uint8_t*>(mapped), Unmap{size});
    if (size <= 2 * kEdgeBytes) {
        if (!readAt(fd, bytes.get(), size, 0))
            return false;
    } else if (!readAt(fd, bytes.get(), kEdgeBytes, 0) ||
               !readAt(fd, bytes.get() + size - kEdgeBytes, kEdgeBytes,
                       static_cast<off_t>(size - kEdgeBytes))) {
        return false;
    }
    return imaging::isSupportedFormat(imaging::FormatDetection::guess({bytes.get(), size}));
}

// The picture at 24 bits, read through one descriptor that was checked to
// be an ordinary file of a bounded size, or nullopt.
std::optional<imaging::Image> readPicture(const std::string& path, int W, int H) {
    platform::FileError error = platform::FileError::None;
    struct stat info {};
    const platform::UniqueFd fd = platform::openRegularFile(path, error, &info);
    if (!fd || info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > kMaxThumbnailFileBytes)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (!isPicture(fd.get(), size))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!readAt(fd.get(), bytes.data(), size, 0))
        return std::nullopt;
    const std::unique_ptr<imaging::Source> source = imaging::Source::fromBuffer(std::move(bytes));
    if (!source)
        return std::nullopt;
    return imaging::IS40_ReadImageForTarget(*source, W, H);
}

} // namespace

std::optional<imaging::Image> MakeThumbnail(const std::string& path, int W, int H) {
    if (W <= 0 || H <= 0)
        return std::nullopt;
    const auto picture = readPicture(path, W, H);
    if (!picture || picture->empty() || picture->bitsPerPixel != 24)
        return std::nullopt;
    const tessaport::BoxSize size = tessaport::FitInBox(W, H, picture->width, picture->height);
    const tessaport::BoxPoint at = tessaport::CentreInBox(W, H, size.width, size.height);
    const imaging::Image small = imaging::IS40_ResizeImage(*picture, size.width, size.height);
    if (small.empty())
        return std::nullopt;
    imaging::Image canvas = imaging::Image::rgb(W, H);
    if (canvas.empty() || !imaging::IS40_FillSolidRect(canvas, {0, 0, W, H}, 0) ||
        !imaging::IS40_OverlayImage(canvas, small, at.x, at.y, 1.0))
        return std::nullopt;
    return canvas;
}
