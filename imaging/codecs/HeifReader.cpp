#include "imaging/codecs/HeifReader.h"

#include "imaging/MemoryBudget.h"
#include "imaging/ParallelFor.h"
#include "imaging/codecs/CodecSupport.h"
#include "imaging/colour/ColourTransform.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/exif/ExifOrientation.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <new>
#include <string_view>

namespace imaging {

namespace {

std::optional<Image> fail(Error e) {
    setLastError(e);
    return std::nullopt;
}

// libheif asks for the bytes it needs through these; reading past the end
// of the data fails the call, which libheif reports as damaged input.
// libheif reads a box's payload a few bytes at a time (a 16 MB colour box
// took 16 million reads of the file), so reads go through a window.
struct ReadState {
    static constexpr std::size_t kWindow = 64 * 1024;

    const ByteInput* input;
    std::int64_t position;
    bool ioError;
    std::vector<std::uint8_t> window{};
    std::uint64_t windowStart = 0;
};

std::int64_t getPosition(void* user) {
    return static_cast<ReadState*>(user)->position;
}

int readBytes(void* data, std::size_t size, void* user) {
    auto* s = static_cast<ReadState*>(user);
    const auto at = static_cast<std::uint64_t>(s->position);
    const auto inWindow = [s, at, size] {
        return at >= s->windowStart && at - s->windowStart + size <= s->window.size();
    };
    if (size < ReadState::kWindow && !inWindow()) {
        s->window.resize(ReadState::kWindow);
        const long long got = s->input->read(at, s->window.data(), s->window.size());
        s->window.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        s->windowStart = at;
        s->ioError = s->ioError || got < 0;
    }
    if (size < ReadState::kWindow) {
        if (!inWindow())
            return 1;
        if (size > 0)
            std::memcpy(data, s->window.data() + (at - s->windowStart), size);
    } else {
        const long long got = s->input->read(at, data, size);
        if (got != static_cast<long long>(size)) {
            s->ioError = s->ioError || got < 0;
            return 1;
        }
    }
    s->position += static_cast<std::int64_t>(size);
    return 0;
}

int seekTo(std::int64_t position, void* user) {
    auto* s = static_cast<ReadState*>(user);
    if (position < 0 || static_cast<std::uint64_t>(position) > s->input->size())
        return 1;
    s->position = position;
    return 0;
}

heif_reader_grow_status waitForFileSize(std::int64_t target, void* user) {
    const auto* s = static_cast<ReadState*>(user);
    return target >= 0 && static_cast<std::uint64_t>(target) <= s->input->size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kReader{1, getPosition, readBytes, seekTo, waitForFileSize};

constexpr int kCodedPadding = 128;

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

Error errorOf(const heif_error& e, const ReadState& state) {
    if (state.ioError)
        return Error::ReadFailed;
    switch (e.code) {
    case heif_error_Memory_allocation_error:
        return Error::OutOfMemory;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return Error::Unsupported;
    case heif_error_Invalid_input:
        return e.subcode == heif_suberror_End_of_data ? Error::Truncated : Error::Corrupt;
    default:
        return Error::Corrupt;
    }
}

// The file opened and its primary picture found, for decoding or for its
// metadata. The read state lives here because libheif reads from it for as
// long as the context lives.
struct OpenFile {
    ReadState state;
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> primary;
    Error error = Error::None;

    explicit OpenFile(const ByteInput& input) : state{&input, 0, false} {
        context.reset(heif_context_alloc());
        if (!context) {
            error = Error::OutOfMemory;
            return;
        }
        // Checked before libheif allocates for a picture of the claimed size.
        heif_context_set_maximum_image_size_limit(context.get(), kMaxDimension);
        // Grid tiles are decoded on as many threads as pixel loops get (0:
        // on this one), not libheif's own fixed number.
        const int threads = defaultThreadCount();
        heif_context_set_max_decoding_threads(context.get(), threads > 1 ? threads : 0);
        heif_error e = heif_context_read_from_reader(context.get(), &kReader, &state, nullptr);
        if (e.code != heif_error_Ok) {
            error = errorOf(e, state);
            return;
        }
        heif_image_handle* handle = nullptr;
        e = heif_context_get_primary_image_handle(context.get(), &handle);
        primary.reset(handle);
        if (e.code != heif_error_Ok || !primary)
            error = e.code == heif_error_Ok ? Error::Unsupported : errorOf(e, state);
    }
};

// Primaries and curves an nclx colour box may state that a profile can be
// made for; sRGB's own (1) and "unspecified" (2) need none.
std::optional<TransferCurve> curveOf(heif_transfer_characteristics t) {
    switch (t) {
    case heif_transfer_characteristic_IEC_61966_2_1:
        return TransferCurve::Srgb;
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        return TransferCurve::Bt709;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        return TransferCurve::Gamma22;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        return TransferCurve::Gamma28;
    case heif_transfer_characteristic_linear:
        return TransferCurve::Linear;
    default:
        return std::nullopt; // PQ, HLG and the rest: no display profile describes them
    }
}

std::vector<std::uint8_t> profileOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (!iccProfileSizeAllowed(size))
            return {};
        std::vector<std::uint8_t> profile(size);
        if (profile.empty() ||
            heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok ||
            !iccProfileFits(profile, 3))
            return {};
        return profile;
    }
    heif_color_profile_nclx* raw = nullptr;
    const heif_error e = heif_image_handle_get_nclx_color_profile(handle, &raw);
    // libheif may hand out the profile along with an error (unknown primaries).
    const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
    if (e.code != heif_error_Ok || !nclx)
        return {};
    if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
        nclx->color_primaries == heif_color_primaries_unspecified)
        return {};
    const auto curve = curveOf(nclx->transfer_characteristics);
    if (!curve)
        return {};
    const Chromaticities c{nclx->color_primary_red_x,   nclx->color_primary_red_y,
                           nclx->color_primary_green_x, nclx->color_primary_green_y,
                           nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                           nclx->color_primary_white_x, nclx->color_primary_white_y};
    auto made = makeRgbProfile(c, *curve, "RGB from HEIF colour information");
    return made ? std::move(*made) : std::vector<std::uint8_t>{};
}

std::optional<Image> decode(const ByteInput& input) {
    OpenFile file(input);
    if (file.error != Error::None)
        return fail(file.error);
    heif_image_handle* handle = file.primary.get();
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    if (!dimensionsAllowed(width, height))
        return fail(sizeRefusal(width, height));
    // A grid states its canvas apart from the declared size, and libheif
    // allocates that canvas before it looks at the tiles: hold it to the
    // declared size (before any crop or turn), so that a few hundred bytes
    // cannot claim gigabytes. The codecs' own blocks may pad a side by up to
    // 128 pixels (AV1 superblocks).
    const int declared = std::max({width, height, heif_image_handle_get_ispe_width(handle),
                                   heif_image_handle_get_ispe_height(handle)});
    heif_context_set_maximum_image_size_limit(file.context.get(), declared + kCodedPadding + 1);
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle) != 0;
    // The decoder's planes (at most 4:4:4, 16 bits a sample beyond 8-bit
    // depth) and the interleaved picture libheif hands over.
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t decoderBytes =
        pixels * ((bits > 8 ? 2u : 1u) * (alpha ? 4u : 3u) + (alpha ? 4u : 3u));
    // Admitted before libheif decodes, allocated once it has: a few hundred
    // bytes may declare a picture of hundreds of megabytes, and only the
    // decoder can tell whether they hold one.
    if (!MemoryBudget::admit(width, height, 24, decoderBytes))
        return std::nullopt;

    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options)
        return fail(Error::OutOfMemory);
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error e =
        heif_decode_image(handle, &raw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<heif_image, ImageDeleter> decoded(raw);
    if (e.code != heif_error_Ok || !decoded)
        return fail(e.code == heif_error_Ok ? Error::Corrupt : errorOf(e, file.state));
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(decoded.get(), heif_channel_interleaved) < width ||
        heif_image_get_height(decoded.get(), heif_channel_interleaved) < height ||
        heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) != 8)
        return fail(Error::Corrupt);
    // Admitted before the decode, so not counted a second time (read() turns
    // a failed allocation into OutOfMemory).
    auto img = std::optional<Image>(Image::rgb(width, height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y);
        std::uint8_t* d = img->row(y);
        if (!alpha) {
            std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            for (int c = 0; c < 3; ++c)
                d[c] =
                    premultiplied ? codec::premultipliedOverWhite(s[c], s[3]) : codec::overWhite(s[c], s[3]);
        }
    }
    img->iccProfile = profileOf(handle);
    setLastError(Error::None);
    return img;
}

} // namespace

std::optional<Image> HeifReader::read(const ByteInput& input) {
    try {
        return decode(input);
    } catch (const std::bad_alloc&) {
        return fail(Error::OutOfMemory);
    }
}

std::optional<std::pair<int, int>> HeifReader::size(const ByteInput& input) {
    try {
        OpenFile file(input);
        if (file.error != Error::None) {
            setLastError(file.error);
            return std::nullopt;
        }
        return std::pair{heif_image_handle_get_width(file.primary.get()),
                         heif_image_handle_get_height(file.primary.get())};
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
}

std::vector<std::uint8_t> HeifReader::exif(const ByteInput& input) {
    // An EXIF block larger than this is hostile: no camera writes one.
    constexpr std::size_t kMaxExif = 4u << 20;
    try {
        OpenFile file(input);
        if (file.error != Error::None)
            return {};
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(file.primary.get(), "Exif", &id, 1) < 1)
            return {};
        const std::size_t size = heif_image_handle_get_metadata_size(file.primary.get(), id);
        if (size < 4 || size > kMaxExif)
            return {};
        std::vector<std::uint8_t> block(size);
        if (heif_image_handle_get_metadata(file.primary.get(), id, block.data()).code != heif_error_Ok)
            return {};
        // The item starts with the offset of the TIFF header from the end of
        // the offset field (usually 6, past "Exif\0\0").
        const std::uint32_t offset = std::uint32_t{block[0]} << 24 | std::uint32_t{block[1]} << 16 |
                                     std::uint32_t{block[2]} << 8 | block[3];
        if (offset > size - 4)
            return {};
        std::vector<std::uint8_t> tiff(block.begin() + 4 + offset, block.end());
        setExifOrientationUpright(tiff);
        return tiff;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string HeifReader::xmp(const ByteInput& input) {
    constexpr std::size_t kMaxXmp = 8u << 20;
    try {
        OpenFile file(input);
        if (file.error != Error::None)
            return {};
        heif_item_id ids[16];
        const int count =
            heif_image_handle_get_list_of_metadata_block_IDs(file.primary.get(), "mime", ids, 16);
        for (int i = 0; i < count; ++i) {
            const char* type = heif_image_handle_get_metadata_content_type(file.primary.get(), ids[i]);
            if (!type || std::string_view(type) != "application/rdf+xml")
                continue;
            const std::size_t size = heif_image_handle_get_metadata_size(file.primary.get(), ids[i]);
            if (size == 0 || size > kMaxXmp)
                return {};
            std::string packet(size, '\0');
            if (heif_image_handle_get_metadata(file.primary.get(), ids[i], packet.data()).code !=
                heif_error_Ok)
                return {};
            return packet;
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return {};
}

} // namespace imaging
