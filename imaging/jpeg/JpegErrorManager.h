#pragma once
// libjpeg error handling. libjpeg reports fatal errors by calling a function
// that must not return; ours jumps back to the guarded call that started the
// work. Every setjmp and longjmp of the library lives in JpegErrorManager.cpp,
// and no frame a jump crosses holds an object with a destructor: callers own
// their buffers above the guarded calls, never inside them.

#include "imaging/io/ByteInput.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace imaging {

/// Error state of one libjpeg codec object; `pub` must stay the first member
/// because libjpeg only sees that part.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int lastErrorCode; ///< libjpeg message code of the fatal error, 0 if none
    bool outOfMemory;  ///< the fatal error was an allocation failure
    bool truncated;    ///< the data ended inside the compressed picture
    bool endOfData;    ///< the source ran out and libjpeg invented an end marker
    int scanLimit;     ///< progressive scans tolerated before giving up
    bool strict;       ///< every warning is fatal (lossless transforms)
    jpeg_progress_mgr progress;
};

/// Installs `err` as the error and progress handler of `cinfo`; use before
/// jpeg_create_*. Scan limits apply only to decompressors.
void jpegInstallErrorManager(JpegErrorManager& err, int scanLimit);

/// The formatted text of the last fatal error (for developer diagnostics).
void jpegErrorText(j_common_ptr cinfo, char (&buffer)[JMSG_LENGTH_MAX]);

// Each guarded call returns false when libjpeg raised a fatal error; the codec
// object must then be destroyed (or aborted) and not used further.
bool jpegCreateDecompress(jpeg_decompress_struct& cinfo);
/// Reads from `size` bytes at `data`, which must outlive the decompressor.
bool jpegMemorySource(jpeg_decompress_struct& cinfo, const unsigned char* data, unsigned long size);
/// Reads from `input` in blocks (JpegInputSource); it must outlive the decompressor.
bool jpegInputSource(jpeg_decompress_struct& cinfo, const ByteInput& input);
bool jpegReadHeader(jpeg_decompress_struct& cinfo);
bool jpegCalcOutputDimensions(jpeg_decompress_struct& cinfo);
bool jpegStartDecompress(jpeg_decompress_struct& cinfo);
/// Reads up to `maxLines` rows; `linesRead` receives how many came.
bool jpegReadScanlines(jpeg_decompress_struct& cinfo, JSAMPARRAY rows, JDIMENSION maxLines,
                       JDIMENSION& linesRead);
bool jpegFinishDecompress(jpeg_decompress_struct& cinfo);
/// Reads from an open stdio stream, which must outlive the decompressor.
bool jpegStdioSource(jpeg_decompress_struct& cinfo, std::FILE* file);
/// Keeps every APPn and COM marker for jpeg_read_header's caller.
bool jpegSaveMetadataMarkers(jpeg_decompress_struct& cinfo);
/// jpeg_read_coefficients: the whole file entropy-decoded into `arrays`.
bool jpegReadCoefficients(jpeg_decompress_struct& cinfo, jvirt_barray_ptr*& arrays);
/// Row pointers of block rows 0 .. rows-1 of a realised, in-memory array.
bool jpegBlockRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION rows, bool writable,
                   JBLOCKROW* out);

bool jpegCreateCompress(jpeg_compress_struct& cinfo);
/// Sets every compression parameter: defaults for `inColor` input with
/// `components` channels, the quality (0..100), the chroma sampling (2x2 when
/// `subsample`, else 1x1), optimised or standard Huffman tables, the
/// accurate DCT, and whether a JFIF header is written.
bool jpegSetupCompress(jpeg_compress_struct& cinfo, J_COLOR_SPACE inColor, int components, int quality,
                       bool subsample, bool optimise, bool writeJfif);
bool jpegStartCompress(jpeg_compress_struct& cinfo);
bool jpegWriteMarker(jpeg_compress_struct& cinfo, int marker, const JOCTET* data, unsigned length);
bool jpegWriteScanlines(jpeg_compress_struct& cinfo, JSAMPARRAY rows, JDIMENSION lines);
bool jpegFinishCompress(jpeg_compress_struct& cinfo);
bool jpegCopyCriticalParameters(jpeg_decompress_struct& source, jpeg_compress_struct& dest);
bool jpegSimpleProgression(jpeg_compress_struct& cinfo);
/// jpeg_write_coefficients: starts a compression from `arrays` (realising them).
bool jpegWriteCoefficients(jpeg_compress_struct& cinfo, jvirt_barray_ptr* arrays);

} // namespace imaging
