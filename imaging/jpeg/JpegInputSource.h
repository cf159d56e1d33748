#pragma once
// A libjpeg data source that reads from a ByteInput (a file read on demand,
// or memory) in blocks, so a JPEG file is decoded without holding it whole.
// Like libjpeg's own sources, it ends data that stops early with a made-up
// end marker and the JWRN_JPEG_EOF warning, which the decoder reports as a
// truncated picture. Internal to the JPEG codec.

#include "imaging/io/ByteInput.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace imaging {

/// Installs the source on `cinfo`; `input` must outlive the decompressor.
/// May raise a libjpeg error (out of memory): call it only from a guarded
/// call (jpegInputSource in JpegErrorManager).
void jpegInstallInputSource(j_decompress_ptr cinfo, const ByteInput& input);

/// Bytes of the input libjpeg has taken so far (after jpeg_read_header: the
/// whole header up to the first scan). Only for a source installed above.
std::uint64_t jpegInputConsumed(j_decompress_ptr cinfo);

} // namespace imaging
