#include "imaging/jpeg/JpegDecoder.h"

#include "imaging/Error.h"
#include "imaging/Limits.h"
#include "imaging/MemoryBudget.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/jpeg/JpegDecompressor.h"
#include "imaging/jpeg/JpegErrorManager.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegIccProfile.h"
#include "imaging/jpeg/JpegInputSource.h"
#include "imaging/pixels/ImageBuffers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

namespace imaging {

namespace {

// Opens `input` and reads its header; false with the last error set.
bool openHeader(JpegDecompressor& h, const ByteInput& input) {
    if (!h.created()) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    std::uint8_t magic[3] = {};
    const long long got = input.read(0, magic, sizeof magic);
    if (got < 0) {
        setLastError(Error::ReadFailed);
        return false;
    }
    if (got < 3 || magic[0] != 0xFF || magic[1] != 0xD8 || magic[2] != 0xFF) {
        setLastError(got < 3 ? Error::Truncated : Error::Corrupt);
        return false;
    }
    jpeg_decompress_struct& cinfo = h.cinfo();
    const auto memory = input.contiguous();
    const bool sourceSet =
        memory && memory->size() <= ULONG_MAX
            ? jpegMemorySource(cinfo, memory->data(), static_cast<unsigned long>(memory->size()))
            : jpegInputSource(cinfo, input);
    if (!sourceSet || !jpegReadHeader(cinfo)) {
        setLastError(h.failure());
        return false;
    }
    if (!dimensionsAllowed(cinfo.image_width, cinfo.image_height)) {
        setLastError(sizeRefusal(cinfo.image_width, cinfo.image_height));
        return false;
    }
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
    case JCS_CMYK:
    case JCS_YCCK:
        return true;
    default:
        setLastError(Error::Unsupported);
        return false;
    }
}

// A progressive or multi-scan picture keeps every DCT coefficient of the
// whole picture until the last scan: two bytes each, at full size whatever
// the output scale.
std::uint64_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components)
        return 0;
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < cinfo.num_components; ++c) {
        maxH = std::max(maxH, cinfo.comp_info[c].h_samp_factor);
        maxV = std::max(maxV, cinfo.comp_info[c].v_samp_factor);
    }
    std::uint64_t total = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const auto blocks = [](std::uint64_t length, int factor, int max) {
            return ((length * static_cast<std::uint64_t>(factor) + max - 1) / max + 7) / 8;
        };
        total += blocks(cinfo.image_width, cinfo.comp_info[c].h_samp_factor, maxH) *
                 blocks(cinfo.image_height, cinfo.comp_info[c].v_samp_factor, maxV) * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return total;
}

// The header of a streamed file, up to its first scan, read again for its
// metadata; empty beyond what a header with the largest colour profile
// (255 segments of 64 KB) and EXIF could take.
std::vector<std::uint8_t> headerOf(const ByteInput& input, std::uint64_t end) {
    constexpr std::uint64_t kMaxHeader = 20u << 20;
    if (end > kMaxHeader)
        return {};
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
        if (input.read(0, bytes.data(), bytes.size()) == static_cast<long long>(bytes.size()))
            return bytes;
    } catch (const std::bad_alloc&) {
    }
    return {};
}

bool isFourComponent(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Progressive data that ended at a scan boundary leaves coefficients that
// were never refined: the picture would come out blurred or without colour.
bool progressiveIncomplete(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode || !cinfo.coef_bits)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0)
                return true;
    return false;
}

// CMYK to RGB without a colour profile: each ink darkens its channel by the
// black amount. Adobe files store every ink inverted (255 means none).
void cmykRowToRgb(const std::uint8_t* in, std::uint8_t* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
}

} // namespace

int JpegDecoder::scaledLength(int length, int scaleEighths) {
    return static_cast<int>((static_cast<std::int64_t>(length) * scaleEighths + 7) / 8);
}

int JpegDecoder::scaleForTarget(int width, int height, int targetWidth, int targetHeight) {
    for (int m = 1; m < 8; ++m)
        if (scaledLength(width, m) >= targetWidth && scaledLength(height, m) >= targetHeight)
            return m;
    return 8;
}

int JpegDecoder::scaleForShrinking(int width, int height, int targetWidth, int targetHeight) {
    // The box grown by 4/5, rounded up.
    const auto grown = [](int length) { return (static_cast<std::int64_t>(length) * 9 + 4) / 5; };
    for (int m : {1, 2, 4})
        if (scaledLength(width, m) >= grown(targetWidth) && scaledLength(height, m) >= grown(targetHeight))
            return m;
    return 8;
}

std::optional<JpegInfo> JpegDecoder::probe(std::span<const std::uint8_t> data) {
    return probe(MemoryInput(data));
}

std::optional<JpegInfo> JpegDecoder::probe(const ByteInput& input) {
    JpegDecompressor h;
    if (!openHeader(h, input))
        return std::nullopt;
    const jpeg_decompress_struct& cinfo = h.cinfo();
    JpegInfo info;
    info.width = static_cast<int>(cinfo.image_width);
    info.height = static_cast<int>(cinfo.image_height);
    info.components = cinfo.num_components;
    info.progressive = cinfo.progressive_mode != FALSE;
    info.adobeInverted = isFourComponent(cinfo) && cinfo.saw_Adobe_marker;
    setLastError(Error::None);
    return info;
}

Image JpegDecoder::decode(std::span<const std::uint8_t> data, int scaleEighths) {
    return decode(MemoryInput(data), scaleEighths);
}

Image JpegDecoder::decode(const ByteInput& input, int scaleEighths) {
    if (scaleEighths < 1 || scaleEighths > 8) {
        setLastError(Error::BadParameter);
        return {};
    }
    JpegDecompressor h;
    if (!openHeader(h, input))
        return {};
    jpeg_decompress_struct& cinfo = h.cinfo();
    const auto memory = input.contiguous();
    const std::uint64_t headerEnd = memory ? memory->size() : jpegInputConsumed(&cinfo);
    const bool cmyk = isFourComponent(cinfo);
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = static_cast<unsigned>(scaleEighths);
    cinfo.scale_denom = 8;
    // The accurate integer DCT: with SIMD it is within a few percent of the
    // fast one, which visibly bands smooth skies at high qualities.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    if (!jpegCalcOutputDimensions(cinfo)) {
        setLastError(h.failure());
        return {};
    }
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    if (!dimensionsAllowed(width, height)) {
        setLastError(sizeRefusal(width, height));
        return {};
    }
    const std::uint64_t cmykBytes = cmyk ? static_cast<std::uint64_t>(width) * 4 * 16 : 0;
    if (!MemoryBudget::admit(width, height, 24, coefficientBytes(cinfo) + cmykBytes))
        return {};

    Image img;
    img.width = width;
    img.height = height;
    img.bitsPerPixel = 24;
    img.stride = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> cmykRows;
    try {
        // Reserved, not filled: pages are touched only as rows arrive, so a
        // tiny hostile file claiming a huge size fails before using memory.
        img.pixels = reusedBuffer(img.stride * static_cast<std::size_t>(height));
        img.pixels.reserve(img.stride * static_cast<std::size_t>(height));
        if (cmyk)
            cmykRows.resize(static_cast<std::size_t>(width) * 4 * 16);
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return {};
    }

    if (!jpegStartDecompress(cinfo)) {
        setLastError(h.failure());
        return {};
    }
    if (h.err().endOfData && progressiveIncomplete(cinfo)) {
        setLastError(Error::Truncated);
        return {};
    }
    if (cinfo.output_components != (cmyk ? 4 : 3)) {
        setLastError(Error::Unsupported);
        return {};
    }

    const JDIMENSION batch = std::clamp<JDIMENSION>(static_cast<JDIMENSION>(cinfo.rec_outbuf_height), 1, 16);
    std::array<JSAMPROW, 16> rows{};
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min(batch, cinfo.output_height - first);
        img.pixels.resize(img.stride * (first + count)); // within the reservation
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = cmyk ? cmykRows.data() + static_cast<std::size_t>(i) * width * 4
                           : img.row(static_cast<int>(first + i));
        JDIMENSION got = 0;
        if (!jpegReadScanlines(cinfo, rows.data(), count, got)) {
            setLastError(h.failure());
            return {};
        }
        if (got == 0) { // cannot happen: every source ends in an end marker; never spin
            setLastError(Error::Corrupt);
            return {};
        }
        if (cmyk)
            for (JDIMENSION i = 0; i < got; ++i)
                cmykRowToRgb(rows[i], img.row(static_cast<int>(first + i)), width, inverted);
    }
    // Every row is in; trouble after the last one (a damaged trailer) does
    // not spoil the picture.
    jpegFinishDecompress(cinfo);
    // The colour profile travels with the pixels when it describes them
    // (an RGB profile; CMYK and gray ones no longer do once the pixels are RGB).
    const std::vector<std::uint8_t> streamedHeader =
        memory ? std::vector<std::uint8_t>{} : headerOf(input, headerEnd);
    if (const auto header =
            JpegHeader::parse(memory ? *memory : std::span<const std::uint8_t>(streamedHeader))) {
        std::vector<std::uint8_t> profile = readJpegIccProfile(*header);
        if (keepIccProfile(profile, 3))
            img.iccProfile = std::move(profile);
    }
    setLastError(Error::None);
    return img;
}

Image JpegDecoder::decodeForTarget(std::span<const std::uint8_t> data, int targetWidth, int targetHeight) {
    return decodeForTarget(MemoryInput(data), targetWidth, targetHeight);
}

Image JpegDecoder::decodeForTarget(const ByteInput& input, int targetWidth, int targetHeight) {
    const auto info = probe(input);
    if (!info)
        return {};
    return decode(input, scaleForShrinking(info->width, info->height, targetWidth, targetHeight));
}

} // namespace imaging
