#include "imaging/jpeg/JpegTransform.h"

#include "imaging/Error.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/Limits.h"

#include <cstring>
#include <memory>
#include <turbojpeg.h>

namespace imaging {

namespace {

struct TjHandleDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjHandleDeleter>;

struct TjBufferDeleter {
    void operator()(unsigned char* p) const { tjFree(p); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferDeleter>;

bool fail(Dest& dest, Error error) {
    dest.fail(error);
    return false;
}

// Which source sides must be whole MCUs for the blocks to move: for each
// transform, whether a partial column (width) or row (height) of blocks
// would land inside the picture.
struct EdgeNeeds {
    bool width;
    bool height;
};

EdgeNeeds edgesFor(int code) {
    switch (code) {
    case kJpegTransformFlipHorizontal:
    case kJpegTransformRotate270:
        return {true, false};
    case kJpegTransformFlipVertical:
    case kJpegTransformRotate90:
        return {false, true};
    case kJpegTransformTransverse:
    case kJpegTransformRotate180:
        return {true, true};
    default:
        return {false, false};
    }
}

bool trimmable(int length, int mcu) {
    return length % mcu == 0 || length >= mcu;
}

// The text of the first warning; data ending early yields a picture with an
// invented grey part, which a lossless operation must not pass on.
bool truncationMessage(const char* text) {
    return text && (std::strstr(text, "Premature end of JPEG file") ||
                    std::strstr(text, "premature end of data segment"));
}

} // namespace

bool JpegTransform::apply(std::span<const std::uint8_t> jpeg, Dest& dest, int code) {
    if (code < kJpegTransformNone || code > kJpegTransformRotate270 || jpeg.empty())
        return fail(dest, Error::BadParameter);
    if (!JpegHeader::parse(jpeg)) // tells a cut header from a damaged one
        return fail(dest, lastError());
    // A fresh handle per call: TurboJPEG reuses some transform state.
    TjHandle handle(tjInitTransform());
    if (!handle)
        return fail(dest, Error::OutOfMemory);
    int width = 0, height = 0, subsamp = -1, colorspace = -1;
    if (tjDecompressHeader3(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsamp, &colorspace) != 0)
        return fail(dest, Error::Corrupt);
    if (width <= 0 || height <= 0)
        return fail(dest, Error::Corrupt);
    if (!dimensionsAllowed(width, height))
        return fail(dest, Error::TooLarge);
    if (subsamp < 0 || subsamp >= TJ_NUMSAMP)
        return fail(dest, Error::Unsupported);
    const EdgeNeeds needs = edgesFor(code);
    if ((needs.width && !trimmable(width, tjMCUWidth[subsamp])) ||
        (needs.height && !trimmable(height, tjMCUHeight[subsamp])))
        return fail(dest, Error::Unsupported);

    tjtransform xform{};
    xform.op = code; // our numbering is TurboJPEG's
    xform.options = TJXOPT_TRIM;
    unsigned char* outRaw = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &outRaw,
                               &outSize, &xform, TJFLAG_LIMITSCANS);
    TjBuffer out(outRaw);
    if (rc != 0) {
        const bool warningOnly = tjGetErrorCode(handle.get()) == TJERR_WARNING;
        if (!warningOnly || truncationMessage(tjGetErrorStr2(handle.get())))
            return fail(dest, warningOnly ? Error::Truncated : Error::Corrupt);
    }
    if (!out || outSize == 0)
        return fail(dest, Error::Corrupt);
    if (!dest.write(out.get(), outSize))
        return false; // the Dest recorded why
    setLastError(Error::None);
    return true;
}

} // namespace imaging
