/*
 * Wraps single libpng steps so that an error inside one comes back as a false return. The error
 * handler jumps to the setjmp made by the method now running, so the handlers must be installed
 * before the first guarded call. Once a step has failed, the caller should only destroy the
 * structs.
 */
#include "imaging/codecs/PngGuard.h"

#include <csetjmp>

namespace imaging {

namespace {

// libpng requires that its error handler does not return. The value 1 makes setjmp come back
// nonzero, which takes the failure branch; the message is dropped.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

} // namespace

void PngGuard::install(png_structp png) {
    png_set_error_fn(png, nullptr, onError, onWarning);
}

bool PngGuard::readInfo(png_structp png, png_infop info) {
    // Set anew in each method, because a jump into a frame that has already returned is undefined.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

bool PngGuard::expandToRgb(png_structp png, png_infop info, int& passes) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    passes = png_set_interlace_handling(png);
    // Must follow the transformation requests: from here on the info describes the rows as they
    // come out, so channels, depth and row size are to be asked for after this.
    png_read_update_info(png, info);
    return true;
}

bool PngGuard::readRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool PngGuard::readImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

bool PngGuard::writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int level,
                           png_const_bytep profile, png_uint_32 profileLength) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (profile && profileLength > 0) {
        // libpng checks the profile; what it rejects is dropped with a warning.
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, profile, profileLength);
    }
    // Governs rows compressed by libpng through writeRow; data given to writeChunk goes out as it
    // is.
    png_set_compression_level(png, level);
    png_write_info(png, info);
    return true;
}

bool PngGuard::writeRow(png_structp png, png_const_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, row);
    return true;
}

bool PngGuard::writeChunk(png_structp png, const char* name, png_const_bytep data, png_size_t length) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(name), data, length);
    return true;
}

bool PngGuard::writeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace imaging
