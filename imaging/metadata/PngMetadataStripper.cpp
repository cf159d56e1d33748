/*
 * Walks a PNG file chunk by chunk and rebuilds it without the metadata the level removes. EXIF
 * chunks go straight to MetadataFilter; text chunks are first taken apart, and inflated or decoded
 * from hexadecimal where needed, then filtered by content or by keyword. The outcome decides
 * whether a chunk is copied whole, dropped, or written anew with a fresh length and checksum. A
 * metadata block that must be cleaned but cannot be read fails the whole file, so no half-cleaned
 * result is returned.
 */
#include "imaging/metadata/PngMetadataStripper.h"

#include "imaging/jpeg/JpegMarker.h"
#include "imaging/metadata/MetadataFilter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace imaging {

namespace {

using Outcome = FilteredBlock::Outcome;
using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kRawProfile = "Raw profile type ";
// Metadata text is small; a text chunk that inflates beyond this is not
// worth the memory (and may be a bomb).
constexpr std::size_t kMaxInflated = 16u << 20;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length field counts the data alone, while the checksum covers type and data. Five bytes of
// data give a length of 5, a checksum over 9 bytes and a chunk of 17 bytes in all.
void appendChunk(Bytes& out, std::string_view type, Span data) {
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    out.insert(out.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                           static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
}

// Inflates through a fixed buffer, since the final size is not known beforehand. Only a stream
// that reaches its proper end yields text; damaged, cut short or empty input gives nullopt.
std::optional<Bytes> inflateText(Span compressed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    Bytes out;
    std::uint8_t buffer[16384];
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        // The limit is tested after each piece of at most 16,384 bytes, so the output cannot pass
        // it by more than one piece. Input that runs out in mid-stream shows up as Z_BUF_ERROR and
        // also ends the loop.
        if (out.size() > kMaxInflated || (status == Z_BUF_ERROR && z.avail_in == 0))
            break;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

Bytes deflateText(Span text) {
    // compressBound gives the worst-case size to allocate; compress2 then puts the real size into
    // the same variable, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, text.data(), static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// One textual chunk taken apart: its keyword, its text (inflated), and how
// it was stored.
struct TextChunk {
    std::string keyword;
    // Held inflated whatever the chunk type, so filters see plain text; appendText compresses it
    // again if `compressed` is set.
    Bytes text;
    bool international = false; ///< iTXt
    bool compressed = false;
    Bytes iTxtTags; ///< an iTXt's language tag and translated keyword, each with its zero
};

// Splits a chunk at the zero that ends its keyword, then by type. Any type other than tEXt and
// zTXt is read as iTXt, so callers must pass only the three text types. A missing separator or a
// failed inflate gives nullopt.
std::optional<TextChunk> readText(std::string_view type, Span data) {
    const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
    if (zero == data.end())
        return std::nullopt;
    TextChunk t;
    t.keyword.assign(data.begin(), zero);
    Span rest = data.subspan(static_cast<std::size_t>(zero - data.begin()) + 1);
    if (type == "tEXt") {
        t.text.assign(rest.begin(), rest.end());
        return t;
    }
    if (type == "zTXt") {
        if (rest.empty())
            return std::nullopt;
        t.compressed = true;
        // The skipped byte is the compression method, which sits between the keyword's zero and
        // the deflated text.
        auto text = inflateText(rest.subspan(1));
        if (!text)
            return std::nullopt;
        t.text = std::move(*text);
        return t;
    }
    // iTXt: flag, method, language tag, translated keyword, text.
    t.international = true;
    if (rest.size() < 2)
        return std::nullopt;
    t.compressed = rest[0] != 0;
    rest = rest.subspan(2);
    const auto languageEnd = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (languageEnd == rest.end())
        return std::nullopt;
    const auto translatedEnd = std::find(languageEnd + 1, rest.end(), std::uint8_t{0});
    if (translatedEnd == rest.end())
        return std::nullopt;
    // Both strings are kept as raw bytes with their zeros, so appendText can put them back without
    // parsing. Language "en" with no translated keyword is stored as four bytes: e, n, 0, 0.
    t.iTxtTags.assign(rest.begin(), translatedEnd + 1);
    const Span text = rest.subspan(static_cast<std::size_t>(translatedEnd + 1 - rest.begin()));
    if (!t.compressed) {
        t.text.assign(text.begin(), text.end());
        return t;
    }
    auto inflated = inflateText(text);
    if (!inflated)
        return std::nullopt;
    t.text = std::move(*inflated);
    return t;
}

// The reverse of readText: the flags set there choose the chunk type, so a rewritten text goes
// back in the form it came in. Fields must follow the order readText expects.
void appendText(Bytes& out, const TextChunk& t) {
    Bytes data(t.keyword.begin(), t.keyword.end());
    data.push_back(0);
    if (t.international) {
        data.insert(data.end(), {static_cast<std::uint8_t>(t.compressed ? 1 : 0), 0});
        data.insert(data.end(), t.iTxtTags.begin(), t.iTxtTags.end());
    } else if (t.compressed) {
        data.push_back(0); // deflate
    }
    const Bytes body = t.compressed ? deflateText(t.text) : t.text;
    data.insert(data.end(), body.begin(), body.end());
    appendChunk(out, t.international ? "iTXt" : (t.compressed ? "zTXt" : "tEXt"), data);
}

// The payload of a "Raw profile type" text: a line with its kind, a line
// with its length, then that many bytes as hexadecimal digits.
std::optional<Bytes> readRawProfile(const Bytes& text) {
    // Parsing is loose about blank space but strict about digits and length: a stray character or
    // too few bytes gives nullopt, while anything after the announced number of bytes is ignored.
    std::size_t pos = 0;
    const auto skipSpace = [&] {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == ' ' || text[pos] == '\r'))
            ++pos;
    };
    skipSpace();
    while (pos < text.size() && text[pos] != '\n')
        ++pos; // the kind
    skipSpace();
    std::size_t length = 0;
    // The loop stops once the value passes 16,777,216, so a long run of digits cannot overflow:
    // the largest value it can reach is 167,772,169. Without any digits the length is 0 and the
    // payload empty.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && length <= kMaxInflated)
        length = length * 10 + static_cast<std::size_t>(text[pos++] - '0');
    if (length > kMaxInflated)
        return std::nullopt;
    Bytes out;
    out.reserve(length);
    int high = -1;
    for (; pos < text.size() && out.size() < length; ++pos) {
        const char c = static_cast<char>(text[pos]);
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == '\n' || c == '\r' || c == ' ')
            continue;
        else
            return std::nullopt;
        // `high` holds the first digit of a pair until the second arrives; -1 means none is
        // waiting. "4" then "5" gives 4 * 16 + 5 = 69. A line break between the two does no harm,
        // as blanks are skipped without touching `high`.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (out.size() != length)
        return std::nullopt;
    return out;
}

// Writes the layout readRawProfile reads, with the length padded to eight columns and 36 bytes, or
// 72 digits, to a line. A payload of 40 bytes gets one line of 72 digits and one of 8.
Bytes writeRawProfile(std::string_view kind, Span payload) {
    char length[16];
    std::snprintf(length, sizeof length, "%8zu", payload.size());
    std::string text = "\n" + std::string(kind) + "\n" + length;
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < payload.size(); ++i) {
        if (i % 36 == 0)
            text += '\n';
        text += kHex[payload[i] >> 4];
        text += kHex[payload[i] & 0x0F];
    }
    text += '\n';
    return Bytes(text.begin(), text.end());
}

// A legacy profile's payload cleaned as what its kind says it holds.
FilteredBlock filterRawProfile(std::string_view kind, Span payload, StripLevel level) {
    if (kind == "exif" || kind == "APP1") {
        // MetadataFilter::exif wants the bare TIFF structure, so the prefix is taken off first and
        // put back on a rewritten block. A profile stored without it stays without it.
        const bool prefixed = JpegMarker::startsWith(payload, kExifPrefix);
        FilteredBlock f = MetadataFilter::exif(payload.subspan(prefixed ? kExifPrefix.size() : 0), level);
        if (f.outcome == Outcome::Rewritten && prefixed)
            f.bytes.insert(f.bytes.begin(), kExifPrefix.begin(), kExifPrefix.end());
        return f;
    }
    if (kind == "xmp")
        return MetadataFilter::xmp(payload, level);
    if (kind == "iptc" || kind == "8bim") {
        // The content decides here, not the kind: under either name the payload may be a Photoshop
        // resource block or bare datasets, and each needs its own filter.
        if (JpegMarker::startsWith(payload, "8BIM"))
            return MetadataFilter::photoshopResources(payload, level);
        return MetadataFilter::iptc(payload, level);
    }
    // A profile of another kind (an ICC profile stored so): left alone.
    return {};
}

bool isOneOf(std::string_view keyword, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), keyword) != names.end();
}

// Text chunks named after metadata fields ("exif:GPSLatitude",
// "photoshop:City": ImageMagick copies a photo's EXIF and XMP so) are the
// same data again.
bool namesLocation(std::string_view keyword) {
    // rfind with position 0 tests only the start of the keyword, so this catches every name that
    // begins with exif:GPS. The names in the list must match exactly, case included.
    return keyword.rfind("exif:GPS", 0) == 0 ||
           isOneOf(keyword, {"photoshop:City", "photoshop:State", "photoshop:Country", "Iptc4xmpCore:Location",
                             "Iptc4xmpCore:CountryCode", "Iptc4xmpExt:LocationCreated", "Iptc4xmpExt:LocationShown"});
}

bool namesCameraOrOwner(std::string_view keyword) {
    if (keyword.rfind("exif:MakerNote", 0) == 0)
        return true;
    // The empty prefix tests the bare keyword, the others test what follows them. "exif:Model"
    // fails on the first round as a whole, then matches as "Model" once "exif:" is cut off.
    for (std::string_view prefix : {"", "exif:", "tiff:", "aux:", "exifEX:"})
        if (keyword.substr(0, prefix.size()) == prefix &&
            isOneOf(keyword.substr(prefix.size()),
                    {"Author", "Artist", "Creator", "Make", "Model", "Software", "Source", "Owner", "OwnerName",
                     "SerialNumber", "CameraSerialNumber", "BodySerialNumber", "CameraOwnerName", "LensMake",
                     "LensModel", "LensSerialNumber", "Lens", "LensID", "HostComputer", "ImageUniqueID"}))
            return true;
    return isOneOf(keyword, {"xmp:CreatorTool", "dc:creator", "photoshop:AuthorsPosition", "photoshop:CaptionWriter",
                             "xmpRights:Owner"});
}

// What becomes of one text chunk.
FilteredBlock filterText(TextChunk& t, StripLevel level) {
    // XMP and raw profiles are handled before the level check below, because even at the strictest
    // level the filters keep some things, such as the orientation. Dropping these chunks by level
    // alone would lose it.
    if (t.keyword == kXmpKeyword)
        return MetadataFilter::xmp(t.text, level);
    if (t.keyword.rfind(kRawProfile, 0) == 0) {
        const std::string kind = t.keyword.substr(kRawProfile.size());
        const auto payload = readRawProfile(t.text);
        if (!payload)
            return {Outcome::Unreadable, {}};
        FilteredBlock f = filterRawProfile(kind, *payload, level);
        // The filter returns binary data, so it has to become hexadecimal text again under the
        // same kind before it can replace the chunk's text.
        if (f.outcome == Outcome::Rewritten)
            f.bytes = writeRawProfile(kind, f.bytes);
        return f;
    }
    // Other text is judged by its keyword alone. A "Software" chunk is kept at the location level,
    // removed at the personal one; "photoshop:City" goes at both.
    if (level == StripLevel::All || namesLocation(t.keyword) ||
        (level == StripLevel::Personal && namesCameraOrOwner(t.keyword)))
        return {Outcome::Removed, {}};
    return {};
}

// True when a text chunk's keyword says it holds XMP, EXIF or IPTC, which
// must be read to be cleaned.
bool carriesMetadata(Span data) {
    // Meant for chunks readText gave up on, so it relies on nothing past the keyword. Without a
    // zero, the whole data counts as the keyword.
    const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
    const std::string keyword(data.begin(), zero);
    return keyword == kXmpKeyword || keyword.rfind(kRawProfile, 0) == 0;
}

} // namespace

StrippedFile PngMetadataStripper::strip(std::span<const std::uint8_t> file, StripLevel level) {
    if (file.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin()))
        return StrippedFile::failed(Error::Corrupt);
    StrippedFile result;
    Bytes& out = result.bytes;
    out.reserve(file.size());
    out.insert(out.end(), file.begin(), file.begin() + sizeof kSignature);
    std::size_t pos = sizeof kSignature;
    bool ended = false;
    while (!ended) {
        // Twelve bytes are the least a chunk takes: length, type and checksum of four each. `pos`
        // never passes the file's end, so the subtraction cannot wrap. A file that stops before
        // IEND ends up here as truncated.
        if (file.size() - pos < 12)
            return StrippedFile::failed(Error::Truncated);
        const std::uint32_t length = bigEndian32(file.data() + pos);
        // Compared by subtraction, as adding a hostile length to `pos` could overflow where size_t
        // has 32 bits. The check above guarantees the 12 bytes taken off.
        if (length > file.size() - pos - 12)
            return StrippedFile::failed(Error::Truncated);
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        const Span data = file.subspan(pos + 8, length);
        const Span whole = file.subspan(pos, 12 + std::size_t{length});
        pos += whole.size();
        // IEND still passes through the switch below and is copied before the loop stops; `pos`
        // then points just past it.
        ended = type == "IEND";

        // Starts out as Unchanged, so chunk types not named below, picture data among them, are
        // copied whole with their stored checksum.
        FilteredBlock filtered;
        std::optional<TextChunk> text;
        if (type == "eXIf") {
            filtered = MetadataFilter::exif(data, level);
        } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            text = readText(type, data);
            // A text chunk that cannot be taken apart is simply dropped when everything goes. At
            // lower levels it fails the file only if its keyword announces metadata; otherwise it
            // is copied as it is.
            if (text)
                filtered = filterText(*text, level);
            else if (level == StripLevel::All)
                filtered.outcome = Outcome::Removed;
            else if (carriesMetadata(data))
                filtered.outcome = Outcome::Unreadable;
        } else if (type == "tIME" && level == StripLevel::All) {
            filtered.outcome = Outcome::Removed;
        }
        switch (filtered.outcome) {
        case Outcome::Unchanged:
            out.insert(out.end(), whole.begin(), whole.end());
            break;
        case Outcome::Removed:
            result.changed = true;
            break;
        case Outcome::Rewritten:
            // Text goes back through appendText to regain its keyword, tags and compression; an
            // eXIf chunk is nothing but its data.
            if (text) {
                text->text = std::move(filtered.bytes);
                appendText(out, *text);
            } else {
                appendChunk(out, type, filtered.bytes);
            }
            result.changed = true;
            break;
        case Outcome::Unreadable:
            return StrippedFile::failed(Error::Corrupt);
        }
    }
    // At this point `out` ends at IEND, so an unchanged file is returned as a copy of the input,
    // trailing bytes included.
    if (!result.changed)
        return {Bytes(file.begin(), file.end()), false, Error::None};
    // Whatever follows IEND is no part of the picture but stays the user's.
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(pos), file.end());
    return result;
}

} // namespace imaging
