#include "imaging/codecs/PngTextChunks.h"

#include "imaging/jpeg/JpegMarker.h"
#include "imaging/metadata/IptcBlock.h"
#include "platform/text/HexDigit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <zlib.h>

namespace imaging {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kIptcKeyword = "Raw profile type iptc";
constexpr std::string_view k8bimKeyword = "Raw profile type 8bim";
constexpr std::string_view kExifKeyword = "Raw profile type exif";
// Text chunks larger than this, or inflating to more, are not metadata a
// picture needs; they are passed over.
constexpr std::size_t kMaxText = 8u << 20;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// zlib data inflated to at most kMaxText bytes; nothing when it is damaged
// or larger.
bool inflateLimited(std::span<const std::uint8_t> in, std::string& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    char buffer[16384];
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (out.size() > kMaxText || (rc == Z_BUF_ERROR && z.avail_in == 0))
            rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// The text of a tEXt, zTXt or iTXt chunk's data if its keyword is `keyword`.
bool textOf(std::string_view type, std::span<const std::uint8_t> data, std::string_view keyword,
            std::string& text) {
    const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
    if (nul == data.end() || std::string_view(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::size_t>(nul - data.begin())) != keyword)
        return false;
    std::span<const std::uint8_t> rest = data.subspan(static_cast<std::size_t>(nul - data.begin()) + 1);
    if (type == "tEXt") {
        text.assign(rest.begin(), rest.end());
        return true;
    }
    if (type == "zTXt")
        return !rest.empty() && rest[0] == 0 && inflateLimited(rest.subspan(1), text);
    // iTXt: compression flag and method, then language and translated keyword.
    if (rest.size() < 2)
        return false;
    const bool compressed = rest[0] != 0;
    rest = rest.subspan(2);
    for (int field = 0; field < 2; ++field) {
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        if (end == rest.end())
            return false;
        rest = rest.subspan(static_cast<std::size_t>(end - rest.begin()) + 1);
    }
    if (compressed)
        return inflateLimited(rest, text);
    text.assign(rest.begin(), rest.end());
    return true;
}

// A raw profile: a blank line, the profile's name, its length in decimal,
// then the bytes in hexadecimal, broken into lines.
std::vector<std::uint8_t> rawProfileBytes(const std::string& text) {
    std::size_t at = 0;
    for (int line = 0; line < 2; ++line) { // the leading newline and the name
        at = text.find('\n', at);
        if (at == std::string::npos)
            return {};
        ++at;
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::size_t length = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= kMaxText)
        length = length * 10 + static_cast<std::size_t>(text[at++] - '0');
    if (length == 0 || length > kMaxText)
        return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length);
    int high = -1;
    for (; at < text.size() && bytes.size() < length; ++at) {
        const int v = platform::hexDigit(text[at]);
        if (v < 0)
            continue; // line breaks
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (bytes.size() != length)
        return {};
    return bytes;
}

// The IPTC datasets of a raw profile: plain, or inside Photoshop resources.
std::vector<std::uint8_t> iptcOfProfile(const std::vector<std::uint8_t>& bytes) {
    std::span<const std::uint8_t> data(bytes);
    if (JpegMarker::startsWith(data, kPhotoshopPrefix))
        data = data.subspan(kPhotoshopPrefix.size());
    if (JpegMarker::startsWith(data, "8BIM"))
        return IptcBlock::fromPhotoshop(data);
    return IptcBlock::valid(data) ? std::vector<std::uint8_t>(data.begin(), data.end())
                                  : std::vector<std::uint8_t>{};
}

// Calls `take(type, data)` for each chunk of the PNG file in `input` whose
// type `wanted` accepts, that is at most kMaxText long and passes its
// checksum, in file order, until `take` says it has all it needs; false
// when the data is no PNG file.
template <typename Wanted, typename Take>
bool forEachChunk(const ByteInput& input, Wanted wanted, Take take) {
    std::uint8_t signature[8];
    if (input.read(0, signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        return false;
    const std::uint64_t size = input.size();
    std::uint64_t pos = 8;
    std::vector<std::uint8_t> chunk;
    while (pos + 12 <= size) {
        std::uint8_t head[8];
        if (input.read(pos, head, 8) != 8)
            break;
        const std::uint32_t length = be32(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "IEND" || length > size - pos - 12)
            break;
        if (wanted(type) && length <= kMaxText) {
            // Type and data, as the checksum covers them.
            chunk.resize(std::size_t{length} + 8);
            std::memcpy(chunk.data(), head + 4, 4);
            if (input.read(pos + 8, chunk.data() + 4, length + 4) != static_cast<long long>(length) + 4)
                break;
            const std::uint32_t stored = be32(chunk.data() + 4 + length);
            const std::string_view chunkType(reinterpret_cast<const char*>(chunk.data()), 4);
            if (crc32(0, chunk.data(), length + 4) == stored &&
                take(chunkType, std::span<const std::uint8_t>(chunk.data() + 4, length)))
                break;
        }
        pos += std::uint64_t{length} + 12;
    }
    return true;
}

bool isText(std::string_view type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// An EXIF block as a TIFF structure: byte order, then 42.
bool looksLikeTiff(std::span<const std::uint8_t> b) {
    return b.size() >= 8 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

} // namespace

MetadataBlocks PngTextChunks::read(const ByteInput& input) {
    MetadataBlocks blocks;
    try {
        forEachChunk(input, isText, [&blocks](std::string_view type, std::span<const std::uint8_t> data) {
            std::string value;
            if (blocks.xmp.empty() && type == "iTXt" && textOf(type, data, kXmpKeyword, value))
                blocks.xmp = std::move(value);
            else if (blocks.iptc.empty() &&
                     (textOf(type, data, kIptcKeyword, value) || textOf(type, data, k8bimKeyword, value)))
                blocks.iptc = iptcOfProfile(rawProfileBytes(value));
            return false;
        });
    } catch (const std::bad_alloc&) {
        return {};
    }
    return blocks;
}

std::vector<std::uint8_t> PngTextChunks::exif(const ByteInput& input) {
    std::vector<std::uint8_t> found;
    std::vector<std::uint8_t> legacy;
    try {
        const auto wanted = [](std::string_view type) { return type == "eXIf" || isText(type); };
        forEachChunk(input, wanted, [&](std::string_view type, std::span<const std::uint8_t> data) {
            if (type == "eXIf") {
                if (looksLikeTiff(data))
                    found.assign(data.begin(), data.end());
                return !found.empty(); // the chunk of the format, first of all
            }
            std::string value;
            if (legacy.empty() && textOf(type, data, kExifKeyword, value)) {
                legacy = rawProfileBytes(value);
                std::span<const std::uint8_t> block(legacy);
                if (JpegMarker::startsWith(block, kExifPrefix))
                    block = block.subspan(kExifPrefix.size());
                legacy = looksLikeTiff(block) ? std::vector<std::uint8_t>(block.begin(), block.end())
                                              : std::vector<std::uint8_t>{};
            }
            return false;
        });
    } catch (const std::bad_alloc&) {
        return {};
    }
    return found.empty() ? legacy : found;
}

std::vector<std::uint8_t> PngTextChunks::xmpChunk(const std::string& xmp) {
    // The keyword's NUL, uncompressed, method 0, no language, no translated keyword.
    std::string data(kXmpKeyword);
    data.append(5, '\0');
    data += xmp;
    return {data.begin(), data.end()};
}

std::vector<std::uint8_t> PngTextChunks::iptcChunk(std::span<const std::uint8_t> iptc) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\niptc\n";
    const std::string length = std::to_string(iptc.size());
    text += std::string(length.size() < 8 ? 8 - length.size() : 0, ' ') + length + "\n";
    for (std::size_t i = 0; i < iptc.size(); ++i) {
        text += kHex[iptc[i] >> 4];
        text += kHex[iptc[i] & 0x0F];
        if (i % 36 == 35 || i + 1 == iptc.size())
            text += '\n';
    }
    uLongf bound = compressBound(static_cast<uLong>(text.size()));
    // The keyword, its NUL and the method (deflate).
    std::string keyword(kIptcKeyword);
    keyword.append(2, '\0');
    std::vector<std::uint8_t> data(keyword.begin(), keyword.end());
    const std::size_t head = data.size();
    data.resize(head + bound);
    if (compress2(data.data() + head, &bound, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    data.resize(head + bound);
    return data;
}

} // namespace imaging
