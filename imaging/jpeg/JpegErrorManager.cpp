/*
 * Wraps libjpeg calls so that a fatal error becomes a false return. Each guarded function arms the
 * jump buffer in the codec's JpegErrorManager and then calls libjpeg; the error callback stores
 * the message code there and jumps back. A jump buffer is valid only while the function that armed
 * it is running, so each wrapper arms it anew. The manager must be installed and cinfo.err set
 * before a codec is created, since creation can already fail through it.
 */
#include "imaging/jpeg/JpegErrorManager.h"

#include "imaging/jpeg/JpegInputSource.h"

#include <jerror.h>

namespace imaging {

namespace {

JpegErrorManager& manager(j_common_ptr cinfo) {
    return *reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

// The code and the memory flag are stored before the jump, because the guarded call learns only
// that something failed, not what.
[[noreturn]] void onFatalError(j_common_ptr cinfo) {
    JpegErrorManager& err = manager(cinfo);
    err.lastErrorCode = cinfo->err->msg_code;
    if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY)
        err.outOfMemory = true;
    std::longjmp(err.jump, 1);
}

// Warnings do not stop decoding: a file with a few corrupt bytes still shows
// most of its picture. Compressed data that ends before the picture does is
// different: the rest would be invented grey, so that ends the decode.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace messages
    JpegErrorManager& err = manager(cinfo);
    // libjpeg's default handler keeps this count; replacing it means counting here.
    cinfo->err->num_warnings++;
    if (err.strict) {
        // Lossless transforms pass damage on as it is, so any is refused.
        err.truncated = cinfo->err->msg_code == JWRN_JPEG_EOF;
        onFatalError(cinfo);
    }
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        // Only noted, since a file missing just its end marker loses nothing. If the picture is
        // incomplete, the entropy decoder then runs into the invented marker and the branch below
        // ends the decode.
        err.endOfData = true;
    } else if (cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor &&
               reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == JPEG_EOI) {
        // The compressed data reached the end of the file (a real end marker
        // or the one libjpeg invents when the bytes run out) before the
        // picture was complete. A restart marker met early is only damage
        // inside the file, which libjpeg resynchronises past.
        err.truncated = true;
        onFatalError(cinfo);
    }
}

void onOutput(j_common_ptr) {} // never print: the library has no console

// Progressive files may hold any number of scans; a hostile one can keep the
// decoder busy for minutes with thousands of tiny ones.
void onProgress(j_common_ptr cinfo) {
    // input_scan_number exists only in the decompressor struct, so the cast below depends on this
    // check.
    if (!cinfo->is_decompressor)
        return;
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    JpegErrorManager& err = manager(cinfo);
    // With a limit of 500, scan 500 is still accepted and scan 501 ends the decode. The code is
    // set by hand because onFatalError reads it from msg_code.
    if (dinfo->input_scan_number > err.scanLimit) {
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        onFatalError(cinfo);
    }
}

} // namespace

void jpegInstallErrorManager(JpegErrorManager& err, int scanLimit) {
    // This fills pub with libjpeg's defaults, so our handlers must be set after it.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onFatalError;
    err.pub.emit_message = onMessage;
    err.pub.output_message = onOutput;
    err.lastErrorCode = 0;
    err.outOfMemory = false;
    err.truncated = false;
    err.endOfData = false;
    err.scanLimit = scanLimit;
    // Installing resets this, so a caller that wants strict handling sets it afterwards, as
    // JpegDecompressor does.
    err.strict = false;
    err.progress = {};
    err.progress.progress_monitor = onProgress;
}

void jpegErrorText(j_common_ptr cinfo, char (&buffer)[JMSG_LENGTH_MAX]) {
    buffer[0] = '\0';
    if (cinfo->err)
        (*cinfo->err->format_message)(cinfo, buffer);
}

bool jpegCreateDecompress(jpeg_decompress_struct& cinfo) {
    JpegErrorManager& err = *reinterpret_cast<JpegErrorManager*>(cinfo.err);
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    // Creation clears the struct except for err and client_data, so a progress hook set earlier
    // would be lost.
    cinfo.progress = &err.progress;
    return true;
}

// libjpeg treats an empty buffer as a fatal error, so a size of 0 returns false.
bool jpegMemorySource(jpeg_decompress_struct& cinfo, const unsigned char* data, unsigned long size) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // The buffer is only read; the signature just predates const.
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), size);
    return true;
}

bool jpegInputSource(jpeg_decompress_struct& cinfo, const ByteInput& input) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpegInstallInputSource(&cinfo, input);
    return true;
}

bool jpegReadHeader(jpeg_decompress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // TRUE demands a picture: a file holding only tables raises an error.
    return jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
}

bool jpegCalcOutputDimensions(jpeg_decompress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_calc_output_dimensions(&cinfo);
    return true;
}

bool jpegStartDecompress(jpeg_decompress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // libjpeg returns FALSE here when its source has no more data for now; that counts as failure
    // too.
    return jpeg_start_decompress(&cinfo) == TRUE;
}

bool jpegReadScanlines(jpeg_decompress_struct& cinfo, JSAMPARRAY rows, JDIMENSION maxLines,
                       JDIMENSION& linesRead) {
    // Cleared before the guard, so a jump out of libjpeg leaves 0 rather than an old count.
    linesRead = 0;
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    linesRead = jpeg_read_scanlines(&cinfo, rows, maxLines);
    return true;
}

bool jpegFinishDecompress(jpeg_decompress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool jpegStdioSource(jpeg_decompress_struct& cinfo, std::FILE* file) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_stdio_src(&cinfo, file);
    return true;
}

bool jpegSaveMetadataMarkers(jpeg_decompress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // Must run before jpegReadHeader, which does the saving as it parses. 0xFFFF is the largest
    // length a marker can state, so no payload is cut.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
    return true;
}

bool jpegReadCoefficients(jpeg_decompress_struct& cinfo, jvirt_barray_ptr*& arrays) {
    arrays = nullptr;
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // The arrays belong to the decompressor's memory pools and vanish when it is destroyed.
    arrays = jpeg_read_coefficients(&cinfo);
    return arrays != nullptr;
}

bool jpegBlockRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION rows, bool writable,
                   JBLOCKROW* out) {
    if (setjmp(manager(cinfo).jump))
        return false;
    // Each pointer is kept past the next access. That holds only while the whole array is in
    // memory; with a backing store, a later access could reuse the space.
    for (JDIMENSION r = 0; r < rows; ++r)
        out[r] = (*cinfo->mem->access_virt_barray)(cinfo, array, r, 1, writable ? TRUE : FALSE)[0];
    return true;
}

bool jpegCopyCriticalParameters(jpeg_decompress_struct& source, jpeg_compress_struct& dest) {
    // libjpeg reports errors of this call through the destination object, so its jump buffer is
    // the one armed.
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&dest)).jump))
        return false;
    jpeg_copy_critical_parameters(&source, &dest);
    return true;
}

bool jpegSimpleProgression(jpeg_compress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_simple_progression(&cinfo);
    return true;
}

bool jpegWriteCoefficients(jpeg_compress_struct& cinfo, jvirt_barray_ptr* arrays) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // The blocks themselves are written in jpegFinishCompress, so the arrays must stay alive until
    // that returns.
    jpeg_write_coefficients(&cinfo, arrays);
    return true;
}

bool jpegCreateCompress(jpeg_compress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_create_compress(&cinfo);
    return true;
}

bool jpegSetupCompress(jpeg_compress_struct& cinfo, J_COLOR_SPACE inColor, int components, int quality,
                       bool subsample, bool optimise, bool writeJfif) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    cinfo.in_color_space = inColor;
    cinfo.input_components = components;
    // The defaults depend on in_color_space, so it is set first. They also reset sampling,
    // Huffman, DCT and JFIF choices, so those must follow.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps quantiser steps within 255, as baseline files need. libjpeg treats quality 0 as
    // 1.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (cinfo.num_components == 3) {
        const int factor = subsample ? 2 : 1;
        // Chroma stays at 1, so luma's factor sets the ratio. With 2, a 16x16 area takes 4 + 1 + 1
        // = 6 blocks; with 1, it takes 12.
        cinfo.comp_info[0].h_samp_factor = factor;
        cinfo.comp_info[0].v_samp_factor = factor;
        for (int c = 1; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    cinfo.optimize_coding = optimise ? TRUE : FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = writeJfif ? TRUE : FALSE;
    return true;
}

bool jpegStartCompress(jpeg_compress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    jpeg_start_compress(&cinfo, TRUE);
    return true;
}

bool jpegWriteMarker(jpeg_compress_struct& cinfo, int marker, const JOCTET* data, unsigned length) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // libjpeg accepts markers only after compression has started and before the first row; at
    // other times this fails.
    jpeg_write_marker(&cinfo, marker, data, length);
    return true;
}

bool jpegWriteScanlines(jpeg_compress_struct& cinfo, JSAMPARRAY rows, JDIMENSION lines) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // Rows beyond image_height are not taken, so asking for too many also returns false.
    return jpeg_write_scanlines(&cinfo, rows, lines) == lines;
}

bool jpegFinishCompress(jpeg_compress_struct& cinfo) {
    if (setjmp(manager(reinterpret_cast<j_common_ptr>(&cinfo)).jump))
        return false;
    // Fails if fewer than image_height rows were written. With optimised Huffman tables, the
    // picture is buffered until this call and its compressed data written here.
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace imaging
