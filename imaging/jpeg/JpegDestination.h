#pragma once
// A libjpeg destination manager that hands the compressed bytes to a Dest in
// 64 KB pieces. Internal to the JPEG codec.

#include "imaging/io/Dest.h"

#include <array>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace imaging {

class JpegDestination {
public:
    /// Bytes go to `dest`, which must outlive this object.
    explicit JpegDestination(Dest& dest);
    JpegDestination(const JpegDestination&) = delete;
    JpegDestination& operator=(const JpegDestination&) = delete;

    /// Makes this the destination of `cinfo`.
    void attach(jpeg_compress_struct& cinfo) { cinfo.dest = &pub_; }
    /// True when a write to the Dest failed. A failure is remembered rather
    /// than raised: raising would mean a longjmp out of a callback, and
    /// libjpeg finishing into a discarded buffer is cheap.
    bool failed() const { return failed_; }

private:
    static JpegDestination& of(j_compress_ptr cinfo);
    static void init(j_compress_ptr cinfo);
    static boolean emptyBuffer(j_compress_ptr cinfo);
    static void term(j_compress_ptr cinfo);
    void flush(std::size_t bytes);

    jpeg_destination_mgr pub_{}; // first: libjpeg sees only this part
    Dest* dest_; // a pointer, not a reference: the class stays standard-layout for the cast in of()
    bool failed_ = false;
    std::array<JOCTET, 64 * 1024> buffer_{};
};

} // namespace imaging
