#pragma once
// A libjpeg compressor with our error manager, destroyed with its owner.
// Shared by the encoder and the lossless transform.

#include "imaging/Error.h"
#include "imaging/jpeg/JpegErrorManager.h"

namespace imaging {

class JpegCompressor {
public:
    JpegCompressor() {
        jpegInstallErrorManager(err_, 0);
        cinfo_.err = &err_.pub;
        created_ = jpegCreateCompress(cinfo_);
    }
    ~JpegCompressor() {
        if (created_)
            jpeg_destroy_compress(&cinfo_);
    }
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    bool created() const { return created_; }
    jpeg_compress_struct& cinfo() { return cinfo_; }
    Error failure() const { return err_.outOfMemory ? Error::OutOfMemory : Error::BadParameter; }

private:
    jpeg_compress_struct cinfo_{};
    JpegErrorManager err_{};
    bool created_ = false;
};

} // namespace imaging
