#pragma once
// A libjpeg decompressor with our error manager, destroyed with its owner.
// Shared by the decoder and the lossless transform.

#include "imaging/Error.h"
#include "imaging/jpeg/JpegErrorManager.h"

#include <jerror.h>

namespace imaging {

class JpegDecompressor {
public:
    /// libjpeg-turbo's own tools stop at 500 scans; real progressive files
    /// use about ten.
    static constexpr int kScanLimit = 500;

    /// A strict decompressor treats every warning as fatal: the lossless
    /// transform copies the coefficients as they are and must not carry a
    /// damaged scan into a new file.
    explicit JpegDecompressor(bool strict = false) {
        jpegInstallErrorManager(err_, kScanLimit);
        err_.strict = strict;
        cinfo_.err = &err_.pub;
        created_ = jpegCreateDecompress(cinfo_);
    }
    ~JpegDecompressor() {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    bool created() const { return created_; }
    jpeg_decompress_struct& cinfo() { return cinfo_; }
    const JpegErrorManager& err() const { return err_; }

    /// What the error a failed guarded call left behind means.
    Error failure() const {
        if (err_.outOfMemory)
            return Error::OutOfMemory;
        if (err_.truncated || err_.endOfData || err_.lastErrorCode == JERR_INPUT_EOF)
            return Error::Truncated;
        if (err_.lastErrorCode == JERR_BAD_PRECISION || err_.lastErrorCode == JERR_CONVERSION_NOTIMPL ||
            err_.lastErrorCode == JERR_NOT_COMPILED)
            return Error::Unsupported;
        return Error::Corrupt;
    }

private:
    jpeg_decompress_struct cinfo_{};
    JpegErrorManager err_{};
    bool created_ = false;
};

} // namespace imaging
