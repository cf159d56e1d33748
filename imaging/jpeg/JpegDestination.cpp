/*
 * Collects libjpeg's compressed bytes in one fixed buffer, hands it to the Dest whenever it fills,
 * and hands over the rest when compression finishes. Once a write has failed, later bytes are
 * dropped while libjpeg runs on as usual.
 */
#include "imaging/jpeg/JpegDestination.h"

namespace imaging {

JpegDestination::JpegDestination(Dest& dest) : dest_(&dest) {
    pub_.init_destination = init;
    pub_.empty_output_buffer = emptyBuffer;
    pub_.term_destination = term;
}

JpegDestination& JpegDestination::of(j_compress_ptr cinfo) {
    return *reinterpret_cast<JpegDestination*>(cinfo->dest);
}

void JpegDestination::flush(std::size_t bytes) {
    if (!failed_ && bytes > 0 && !dest_->write(buffer_.data(), bytes))
        failed_ = true;
}

void JpegDestination::init(j_compress_ptr cinfo) {
    JpegDestination& d = of(cinfo);
    d.pub_.next_output_byte = d.buffer_.data();
    d.pub_.free_in_buffer = d.buffer_.size();
}

boolean JpegDestination::emptyBuffer(j_compress_ptr cinfo) {
    JpegDestination& d = of(cinfo);
    d.flush(d.buffer_.size()); // libjpeg asks only when the whole buffer is full
    d.pub_.next_output_byte = d.buffer_.data();
    d.pub_.free_in_buffer = d.buffer_.size();
    return TRUE;
}

void JpegDestination::term(j_compress_ptr cinfo) {
    JpegDestination& d = of(cinfo);
    // free_in_buffer counts down from the buffer size, so the difference is what the last piece
    // holds: 65536 - 65000 = 536 bytes.
    d.flush(d.buffer_.size() - d.pub_.free_in_buffer);
}

} // namespace imaging
