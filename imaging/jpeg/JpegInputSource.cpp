#include "imaging/jpeg/JpegInputSource.h"

#include <jerror.h>

namespace imaging {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// Plain data only: libjpeg allocates it and may jump over these frames.
struct InputSource {
    jpeg_source_mgr pub; // first, as libjpeg sees only this part
    const ByteInput* input;
    std::uint64_t offset; // of the next block to read
    JOCTET* block;
};

const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<InputSource*>(cinfo->src);
    const long long n = src->input->read(src->offset, src->block, kBlockBytes);
    if (n <= 0) {
        // Out of data (or unreadable): an end marker that ends the picture,
        // which the error manager turns into a truncation.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kFakeEnd;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->offset += static_cast<std::uint64_t>(n);
    src->pub.next_input_byte = src->block;
    src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<InputSource*>(cinfo->src);
    if (count <= 0)
        return;
    const auto n = static_cast<std::size_t>(count);
    if (n <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        return;
    }
    // Beyond the buffer: jump rather than read what is skipped.
    src->offset += n - src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

void termSource(j_decompress_ptr) {}

} // namespace

void jpegInstallInputSource(j_decompress_ptr cinfo, const ByteInput& input) {
    auto* src = static_cast<InputSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                     JPOOL_PERMANENT, sizeof(InputSource)));
    src->block = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBlockBytes));
    src->input = &input;
    src->offset = 0;
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

std::uint64_t jpegInputConsumed(j_decompress_ptr cinfo) {
    const auto* src = reinterpret_cast<const InputSource*>(cinfo->src);
    return src->offset - src->pub.bytes_in_buffer;
}

} // namespace imaging
