#include "imaging/jpeg/JpegTransform.h"

#include "imaging/Error.h"
#include "imaging/Limits.h"
#include "imaging/MemoryBudget.h"
#include "imaging/jpeg/JpegCompressor.h"
#include "imaging/jpeg/JpegDecompressor.h"
#include "imaging/jpeg/JpegDestination.h"
#include "imaging/jpeg/JpegErrorManager.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarker.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

namespace {

bool fail(Dest& dest, Error error) {
    dest.fail(error);
    return false;
}

// Which source sides must be whole MCUs for the blocks to move: for each
// transform, whether a partial column (width) or row (height) of blocks
// would land inside the picture.
struct EdgeNeeds {
    bool width;
    bool height;
};

EdgeNeeds edgesFor(int code) {
    switch (code) {
    case kJpegTransformFlipHorizontal:
    case kJpegTransformRotate270:
        return {true, false};
    case kJpegTransformFlipVertical:
    case kJpegTransformRotate90:
        return {false, true};
    case kJpegTransformTransverse:
    case kJpegTransformRotate180:
        return {true, true};
    default:
        return {false, false};
    }
}

bool transposes(int code) {
    return code == kJpegTransformTranspose || code == kJpegTransformTransverse ||
           code == kJpegTransformRotate90 || code == kJpegTransformRotate270;
}

// How one transform moves the coefficients inside a block (natural order,
// row by row): output k takes input from[k], negated where negate[k]. A
// mirror negates the odd frequencies across it, a transpose exchanges rows
// and columns.
struct BlockMap {
    std::array<std::uint8_t, DCTSIZE2> from{};
    std::array<bool, DCTSIZE2> negate{};
};

BlockMap blockMapFor(int code) {
    BlockMap map;
    const bool across = transposes(code);
    for (int i = 0; i < DCTSIZE; ++i)
        for (int j = 0; j < DCTSIZE; ++j) {
            const int k = i * DCTSIZE + j;
            map.from[k] = static_cast<std::uint8_t>(across ? j * DCTSIZE + i : k);
            switch (code) {
            case kJpegTransformFlipHorizontal:
            case kJpegTransformRotate90:
                map.negate[k] = (j & 1) != 0;
                break;
            case kJpegTransformFlipVertical:
            case kJpegTransformRotate270:
                map.negate[k] = (i & 1) != 0;
                break;
            case kJpegTransformTransverse:
            case kJpegTransformRotate180:
                map.negate[k] = ((i + j) & 1) != 0;
                break;
            default:
                break;
            }
        }
    return map;
}

// Where output block (bx, by) comes from in a source of srcW x srcH blocks
// (after trimming): source = origin + bx * stepX + by * stepY.
struct BlockWalk {
    long long originX = 0, originY = 0;
    long long xByX = 1, yByX = 0; // per output column
    long long xByY = 0, yByY = 1; // per output row
};

BlockWalk blockWalkFor(int code, JDIMENSION srcW, JDIMENSION srcH) {
    const long long lastX = static_cast<long long>(srcW) - 1;
    const long long lastY = static_cast<long long>(srcH) - 1;
    switch (code) {
    case kJpegTransformFlipHorizontal:
        return {lastX, 0, -1, 0, 0, 1};
    case kJpegTransformFlipVertical:
        return {0, lastY, 1, 0, 0, -1};
    case kJpegTransformTranspose:
        return {0, 0, 0, 1, 1, 0};
    case kJpegTransformTransverse:
        return {lastX, lastY, 0, -1, -1, 0};
    case kJpegTransformRotate90:
        return {0, lastY, 0, -1, 1, 0};
    case kJpegTransformRotate180:
        return {lastX, lastY, -1, 0, 0, -1};
    case kJpegTransformRotate270:
        return {lastX, 0, 0, 1, -1, 0};
    default:
        return {};
    }
}

// Fills output block row `by` (`outW` blocks) of one component from the
// source's block rows.
void moveRow(const std::vector<JBLOCKROW>& src, JBLOCKROW out, JDIMENSION by, JDIMENSION outW,
             const BlockMap& map, const std::array<JCOEF, DCTSIZE2>& sign, const BlockWalk& walk,
             bool transposed) {
    long long sx = walk.originX + walk.xByY * by;
    long long sy = walk.originY + walk.yByY * by;
    for (JDIMENSION bx = 0; bx < outW; ++bx, sx += walk.xByX, sy += walk.yByX) {
        const JCOEF* __restrict from = src[static_cast<std::size_t>(sy)][sx];
        JCOEF* __restrict to = out[bx];
        if (!transposed) // same order: the compiler vectorises this
            for (int k = 0; k < DCTSIZE2; ++k)
                to[k] = static_cast<JCOEF>(from[k] * sign[k]);
        else
            for (int k = 0; k < DCTSIZE2; ++k)
                to[k] = static_cast<JCOEF>(from[map.from[k]] * sign[k]);
    }
}

// The encoder asks for the output's blocks a few rows at a time through the
// memory manager's access_virt_barray. For a sequential output, coded in one
// pass, the rows are moved from the input's blocks there and then, so only
// the input's blocks (needed whole for a quarter turn) and one MCU row are
// held. A progressive output reads every row once per scan, so there the
// output is moved once, whole, and handed out from memory.
struct TurnedComponent {
    std::vector<JBLOCKROW> srcRows; ///< every block row of the input component
    std::vector<JCOEF> buffer;      ///< the rows last asked for, or all of them
    std::vector<JBLOCKROW> rows;
    bool whole = false;  ///< `buffer` holds every row
    JDIMENSION outW = 0; ///< blocks of the output component
    JDIMENSION outH = 0;
    JDIMENSION paddedW = 0; ///< what the encoder may read, whole MCUs
    BlockWalk walk;
};

struct TurnedBlocks {
    BlockMap map;
    std::array<JCOEF, DCTSIZE2> sign{};
    bool transposed = false;
    std::vector<TurnedComponent> components;
    JBLOCKARRAY (*original)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;

    // The handle the encoder passes back for component c.
    jvirt_barray_ptr handle(std::size_t c) { return reinterpret_cast<jvirt_barray_ptr>(&components[c]); }
};

JBLOCKARRAY accessTurnedRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count,
                             boolean writable) {
    auto& turned = *static_cast<TurnedBlocks*>(cinfo->client_data);
    TurnedComponent* comp = nullptr;
    for (std::size_t c = 0; c < turned.components.size() && !comp; ++c)
        if (turned.handle(c) == array)
            comp = &turned.components[c];
    if (!comp)
        return turned.original(cinfo, array, start, count, writable);
    if (comp->whole) {
        if (start + count > comp->rows.size()) {
            cinfo->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
            (*cinfo->err->error_exit)(cinfo);
        }
        return comp->rows.data() + start;
    }
    if (comp->rows.size() < count) { // the encoder asks for one MCU row at most
        cinfo->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
        (*cinfo->err->error_exit)(cinfo);
    }
    for (JDIMENSION r = 0; r < count; ++r) {
        const JDIMENSION by = start + r;
        JBLOCKROW row = comp->rows[r];
        if (by < comp->outH) {
            moveRow(comp->srcRows, row, by, comp->outW, turned.map, turned.sign, comp->walk,
                    turned.transposed);
            std::memset(row + comp->outW, 0, sizeof(JBLOCK) * (comp->paddedW - comp->outW));
        } else {
            std::memset(row, 0, sizeof(JBLOCK) * comp->paddedW);
        }
    }
    return comp->rows.data();
}

JDIMENSION blocksFor(JDIMENSION pixels, int samp, int maxSamp) {
    return static_cast<JDIMENSION>((static_cast<long long>(pixels) * samp + maxSamp * DCTSIZE - 1) /
                                   (maxSamp * DCTSIZE));
}

JDIMENSION roundUp(JDIMENSION value, int multiple) {
    return (value + static_cast<JDIMENSION>(multiple) - 1) / static_cast<JDIMENSION>(multiple) *
           static_cast<JDIMENSION>(multiple);
}

bool isExif(const jpeg_saved_marker_ptr m) {
    return m->marker == kJpegApp1 && JpegMarker::startsWith({m->data, m->data_length}, kExifPrefix);
}

bool isXmp(const jpeg_saved_marker_ptr m) {
    return m->marker == kJpegApp1 && JpegMarker::startsWith({m->data, m->data_length}, kXmpPrefix);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// Declared in this order so that the decompressor goes before its file.
struct JpegTransform::State {
    std::unique_ptr<std::FILE, FileCloser> file;
    JpegDecompressor in{/*strict=*/true};
    jvirt_barray_ptr* arrays = nullptr; ///< the input's coefficients, once read
    bool used = false;
};

namespace {

// Bytes of one copy of the picture's coefficients.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
    std::uint64_t total = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const std::uint64_t w = blocksFor(cinfo.image_width, comp.h_samp_factor, cinfo.max_h_samp_factor);
        const std::uint64_t h = blocksFor(cinfo.image_height, comp.v_samp_factor, cinfo.max_v_samp_factor);
        total += w * h * sizeof(JBLOCK);
    }
    return total;
}

// Reads everything after the source was attached: the header, then every
// scan. Damage anywhere fails here, before any output exists.
bool readAll(jpeg_decompress_struct& src, const JpegDecompressor& in, jvirt_barray_ptr*& arrays) {
    if (!jpegSaveMetadataMarkers(src) || !jpegReadHeader(src)) {
        setLastError(in.failure());
        return false;
    }
    if (!dimensionsAllowed(src.image_width, src.image_height)) {
        setLastError(Error::TooLarge);
        return false;
    }
    // The input's blocks are held whole; a sequential output's are made as
    // coded, a progressive one's held whole too.
    if (!MemoryBudget::admit(0, 0, 24, coefficientBytes(src) * (src.progressive_mode ? 2 : 1)))
        return false;
    if (!jpegReadCoefficients(src, arrays)) {
        setLastError(in.failure());
        return false;
    }
    setLastError(Error::None);
    return true;
}

// The size of the picture after `code` trimmed the partial MCUs it must;
// a side of 0 when the picture is too small for it.
void trimmedSize(const jpeg_decompress_struct& src, int code, JDIMENSION& width, JDIMENSION& height) {
    const auto mcuW = static_cast<JDIMENSION>(src.max_h_samp_factor * DCTSIZE);
    const auto mcuH = static_cast<JDIMENSION>(src.max_v_samp_factor * DCTSIZE);
    const EdgeNeeds needs = edgesFor(code);
    width = needs.width ? src.image_width / mcuW * mcuW : src.image_width;
    height = needs.height ? src.image_height / mcuH * mcuH : src.image_height;
}

// Codes the read input's blocks, moved by `code`, into `dest`.
bool transform(jpeg_decompress_struct& src, jvirt_barray_ptr* srcArrays, Dest& dest, int code,
               std::span<const std::uint8_t> exif, std::span<const std::uint8_t> xmp) {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    trimmedSize(src, code, width, height);
    if (width == 0 || height == 0)
        return fail(dest, Error::Unsupported);

    JpegCompressor out;
    if (!out.created())
        return fail(dest, Error::OutOfMemory);
    jpeg_compress_struct& dst = out.cinfo();
    if (!jpegCopyCriticalParameters(src, dst))
        return fail(dest, out.failure());
    const bool across = transposes(code);
    dst.image_width = across ? height : width;
    dst.image_height = across ? width : height;
    if (across) {
        for (int c = 0; c < dst.num_components; ++c)
            std::swap(dst.comp_info[c].h_samp_factor, dst.comp_info[c].v_samp_factor);
        // Coefficient (u, v) becomes (v, u), and so must its quantiser.
        for (JQUANT_TBL* table : dst.quant_tbl_ptrs)
            if (table)
                for (int i = 0; i < DCTSIZE; ++i)
                    for (int j = i + 1; j < DCTSIZE; ++j)
                        std::swap(table->quantval[i * DCTSIZE + j], table->quantval[j * DCTSIZE + i]);
    }
    // The input's own APP0 and APP14 are copied below, so the library adds none.
    dst.write_JFIF_header = FALSE;
    if (src.saw_Adobe_marker)
        dst.write_Adobe_marker = FALSE;
    if (src.progressive_mode && !jpegSimpleProgression(dst))
        return fail(dest, out.failure());

    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < dst.num_components; ++c) {
        maxH = std::max(maxH, dst.comp_info[c].h_samp_factor);
        maxV = std::max(maxV, dst.comp_info[c].v_samp_factor);
    }
    TurnedBlocks turned;
    turned.map = blockMapFor(code);
    for (int k = 0; k < DCTSIZE2; ++k)
        turned.sign[k] = static_cast<JCOEF>(turned.map.negate[k] ? -1 : 1);
    turned.transposed = across;
    turned.components.resize(static_cast<std::size_t>(dst.num_components));
    std::vector<jvirt_barray_ptr> dstArrays(turned.components.size());
    for (int c = 0; c < dst.num_components; ++c) {
        const jpeg_component_info& comp = dst.comp_info[c];
        TurnedComponent& t = turned.components[c];
        t.outW = blocksFor(dst.image_width, comp.h_samp_factor, maxH);
        t.outH = blocksFor(dst.image_height, comp.v_samp_factor, maxV);
        t.paddedW = roundUp(t.outW, comp.h_samp_factor);
        const JDIMENSION srcW = across ? t.outH : t.outW;
        const JDIMENSION srcH = across ? t.outW : t.outH;
        if (srcH > src.comp_info[c].height_in_blocks || srcW > src.comp_info[c].width_in_blocks)
            return fail(dest, Error::Corrupt); // cannot happen for a header libjpeg accepted
        t.walk = blockWalkFor(code, srcW, srcH);
        t.srcRows.resize(src.comp_info[c].height_in_blocks);
        if (!jpegBlockRows(reinterpret_cast<j_common_ptr>(&src), srcArrays[c],
                           static_cast<JDIMENSION>(t.srcRows.size()), false, t.srcRows.data()))
            return fail(dest, Error::Corrupt);
        t.whole = src.progressive_mode != FALSE; // the output is coded as the input was
        const std::size_t rowCoefficients = std::size_t{t.paddedW} * DCTSIZE2;
        const std::size_t rows = t.whole ? roundUp(t.outH, comp.v_samp_factor) : comp.v_samp_factor;
        t.buffer.resize(rows * rowCoefficients); // zero: the padding stays so
        t.rows.resize(rows);
        for (std::size_t r = 0; r < rows; ++r)
            t.rows[r] = reinterpret_cast<JBLOCKROW>(t.buffer.data() + r * rowCoefficients);
        if (t.whole)
            for (JDIMENSION by = 0; by < t.outH; ++by)
                moveRow(t.srcRows, t.rows[by], by, t.outW, turned.map, turned.sign, t.walk,
                        turned.transposed);
        dstArrays[c] = turned.handle(static_cast<std::size_t>(c));
    }
    turned.original = dst.mem->access_virt_barray;
    dst.client_data = &turned;
    dst.mem->access_virt_barray = accessTurnedRows;

    const auto destination = std::make_unique<JpegDestination>(dest);
    destination->attach(dst);
    const std::uint64_t before = dest.size();
    if (!jpegWriteCoefficients(dst, dstArrays.data()))
        return fail(dest, out.failure());

    bool exifWritten = false;
    bool xmpWritten = false;
    for (jpeg_saved_marker_ptr m = src.marker_list; m; m = m->next) {
        std::span<const std::uint8_t> payload{m->data, m->data_length};
        if (!exif.empty() && !exifWritten && isExif(m)) {
            payload = exif;
            exifWritten = true;
        } else if (!xmp.empty() && !xmpWritten && isXmp(m)) {
            payload = xmp;
            xmpWritten = true;
        }
        if (!jpegWriteMarker(dst, m->marker, payload.data(), static_cast<unsigned>(payload.size())))
            return fail(dest, out.failure());
    }
    if (!exif.empty() && !exifWritten &&
        !jpegWriteMarker(dst, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size())))
        return fail(dest, out.failure());

    if (!jpegFinishCompress(dst))
        return fail(dest, out.failure());
    if (destination->failed() || dest.failed())
        return fail(dest, Error::WriteFailed);
    if (dest.size() == before)
        return fail(dest, Error::Corrupt);
    setLastError(Error::None);
    return true;
}

} // namespace

JpegTransform::JpegTransform() = default;
JpegTransform::~JpegTransform() = default;

template <typename Attach> bool JpegTransform::readWith(Attach attach) {
    try {
        auto state = std::make_unique<State>();
        const Error failed = state->in.created() ? attach(*state) : Error::OutOfMemory;
        if (failed != Error::None) {
            setLastError(failed);
            return false;
        }
        if (!readAll(state->in.cinfo(), state->in, state->arrays))
            return false;
        state_ = std::move(state);
        return true;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return false;
    }
}

bool JpegTransform::read(std::span<const std::uint8_t> jpeg) {
    state_.reset();
    if (jpeg.empty()) {
        setLastError(Error::BadParameter);
        return false;
    }
    if (!JpegHeader::parse(jpeg)) // tells a cut header from a damaged one
        return false;
    return readWith([jpeg](State& state) {
        return jpegMemorySource(state.in.cinfo(), jpeg.data(), static_cast<unsigned long>(jpeg.size()))
                   ? Error::None
                   : Error::OutOfMemory;
    });
}

bool JpegTransform::read(const ByteInput& input) {
    state_.reset();
    if (input.size() == 0) {
        setLastError(Error::BadParameter);
        return false;
    }
    return readWith([&input](State& state) {
        return jpegInputSource(state.in.cinfo(), input) ? Error::None : Error::OutOfMemory;
    });
}

bool JpegTransform::readFile(const std::string& path) {
    state_.reset();
    platform::FileError error = platform::FileError::None;
    platform::UniqueFd fd = platform::openRegularFile(path, error);
    if (!fd.valid()) {
        setLastError(Error::CannotOpen);
        return false;
    }
    return readWith([&fd](State& state) {
        state.file.reset(::fdopen(fd.get(), "rb"));
        if (!state.file)
            return Error::CannotOpen;
        fd.release(); // the stream owns it now
        return jpegStdioSource(state.in.cinfo(), state.file.get()) ? Error::None : Error::OutOfMemory;
    });
}

std::span<const std::uint8_t> JpegTransform::exif() const {
    if (!state_)
        return {};
    for (jpeg_saved_marker_ptr m = state_->in.cinfo().marker_list; m; m = m->next)
        if (isExif(m))
            return {m->data, m->data_length};
    return {};
}

bool JpegTransform::possible(int code) const {
    if (!state_ || code < kJpegTransformNone || code > kJpegTransformRotate270)
        return false;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    trimmedSize(state_->in.cinfo(), code, width, height);
    return width > 0 && height > 0;
}

bool JpegTransform::write(Dest& dest, int code, std::span<const std::uint8_t> exif,
                          std::span<const std::uint8_t> xmp) {
    if (code < kJpegTransformNone || code > kJpegTransformRotate270 || !state_ || state_->used)
        return fail(dest, Error::BadParameter);
    state_->used = true;
    try {
        return transform(state_->in.cinfo(), state_->arrays, dest, code, exif, xmp);
    } catch (const std::bad_alloc&) {
        return fail(dest, Error::OutOfMemory);
    }
}

bool JpegTransform::apply(std::span<const std::uint8_t> jpeg, Dest& dest, int code) {
    if (code < kJpegTransformNone || code > kJpegTransformRotate270)
        return fail(dest, Error::BadParameter);
    JpegTransform t;
    if (!t.read(jpeg))
        return fail(dest, lastError());
    return t.write(dest, code);
}

} // namespace imaging
