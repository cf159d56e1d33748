#pragma once
// The only place where libpng's error longjmp lands. Each call runs one
// libpng step under setjmp and reports failure as false; nothing with a
// destructor lives in a frame the jump crosses. Internal to the PNG codec.

#include <png.h>

namespace imaging {

class PngGuard {
public:
    /// Routes libpng errors to the jump of the guarded calls and silences
    /// warnings (the caller reports failures through the last error).
    static void install(png_structp png);

    /// png_read_info.
    static bool readInfo(png_structp png, png_infop info);
    /// Asks for 8- or 16-bit RGB or RGBA rows (palette, low bit depths,
    /// gray and tRNS expanded) and updates the info; `passes` receives the
    /// number of interlace passes.
    static bool expandToRgb(png_structp png, png_infop info, int& passes);
    /// png_read_row into `row`.
    static bool readRow(png_structp png, png_bytep row);
    /// png_read_image into the row pointers (interlaced pictures).
    static bool readImage(png_structp png, png_bytepp rows);

    /// Sets an 8-bit RGB, non-interlaced header with zlib `level` and the
    /// colour `profile` (none when empty; one libpng finds unfit is left out
    /// rather than failing the picture) and writes the info chunks.
    static bool writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int level,
                            png_const_bytep profile, png_uint_32 profileLength);
    static bool writeRow(png_structp png, png_const_bytep row);
    /// png_write_chunk: one chunk of `name` ("IDAT", "IEND") with its CRC.
    static bool writeChunk(png_structp png, const char* name, png_const_bytep data, png_size_t length);
    static bool writeEnd(png_structp png, png_infop info);
};

} // namespace imaging
