/*
 * Walks a JPEG's header segments, collects its quantisation tables and finds the quality whose
 * scaled standard tables lie nearest. ofJpeg drives it: readHeaderTables steps from marker to
 * marker, readDqt and readFrame fill one HeaderTables, and estimate then tries the qualities from
 * 100 down to 1. Tables are put in natural order as they are read, because the standard tables
 * they are compared with are stored that way. A malformed or cut header gives no result instead of
 * a guess from what was read so far.
 */
#include "imaging/jpeg/JpegQuality.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace imaging {

namespace {

// The example tables of the JPEG standard (Annex K), natural order; libjpeg
// scales these by the quality.
constexpr JpegQuantTable kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr JpegQuantTable kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

// Where the k-th value of a DQT segment (zigzag order) goes in natural order.
constexpr std::array<std::uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kDqt = 0xDB;
// A header has a handful of segments; a file with thousands is not worth
// walking for an estimate.
constexpr int kMaxSegments = 4096;

// C4, C8 and CC lie inside the SOF range but are not frame headers (C4 holds Huffman tables), so
// their payload must not reach readFrame.
bool isFrame(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// A short read counts as failure. A count of 0 succeeds without touching the input, as for a
// segment of length 2, whose payload is empty.
bool readExactly(const ByteInput& input, std::uint64_t offset, void* to, std::size_t count) {
    return count == 0 || input.read(offset, to, count) == static_cast<long long>(count);
}

// An empty slot in `tables` means that no DQT defined that index, which differs from a table of
// zeros.
struct HeaderTables {
    std::array<std::optional<JpegQuantTable>, 4> tables;
    std::vector<int> componentTables; // table index of each frame component
};

// DQT payload: one or more tables, each a precision/index byte and 64
// values of 8 or 16 bits in zigzag order.
bool readDqt(const std::vector<std::uint8_t>& p, HeaderTables& out) {
    std::size_t pos = 0;
    while (pos < p.size()) {
        const int precision = p[pos] >> 4;
        const int index = p[pos] & 0x0F;
        ++pos;
        const std::size_t bytes = precision == 0 ? 64 : 128;
        // `pos` is at most p.size() here, so the subtraction cannot wrap. Checking the index first
        // keeps the write to out.tables within its four slots.
        if (precision > 1 || index > 3 || p.size() - pos < bytes)
            return false;
        JpegQuantTable table{};
        for (std::size_t k = 0; k < 64; ++k) {
            // 16-bit values come high byte first: 01 2C is 300.
            const std::uint16_t v = precision == 0 ? p[pos + k]
                                                   : static_cast<std::uint16_t>((p[pos + 2 * k] << 8) |
                                                                                p[pos + 2 * k + 1]);
            table[kNaturalOrder[k]] = v;
        }
        // A later table with the same index replaces the earlier one.
        out.tables[static_cast<std::size_t>(index)] = table;
        pos += bytes;
    }
    return true;
}

// SOF payload: precision, height, width, component count, then three
// bytes per component of which the last names its table.
bool readFrame(const std::vector<std::uint8_t>& p, HeaderTables& out) {
    if (p.size() < 6)
        return false;
    const std::size_t count = p[5];
    // Three components need 6 + 9 = 15 bytes.
    if (p.size() < 6 + 3 * count)
        return false;
    out.componentTables.clear();
    for (std::size_t c = 0; c < count; ++c)
        out.componentTables.push_back(p[6 + 3 * c + 2] & 0x0F);
    return true;
}

std::optional<HeaderTables> readHeaderTables(const ByteInput& input) {
    std::uint8_t soi[2];
    if (!readExactly(input, 0, soi, 2) || soi[0] != 0xFF || soi[1] != kSoi)
        return std::nullopt;
    HeaderTables found;
    std::uint64_t pos = 2;
    std::vector<std::uint8_t> payload;
    for (int segments = 0; segments < kMaxSegments; ++segments) {
        // A marker: FF, any fill bytes, the code. Like libjpeg, step over a
        // few stray bytes before it.
        std::uint8_t window[64];
        const long long got = input.read(pos, window, sizeof window);
        if (got <= 0)
            return std::nullopt;
        std::size_t i = 0;
        while (i < static_cast<std::size_t>(got) && window[i] != 0xFF)
            ++i;
        while (i < static_cast<std::size_t>(got) && window[i] == 0xFF)
            ++i;
        // No complete marker within these 64 bytes, or the data ended inside one: give up.
        if (i >= static_cast<std::size_t>(got))
            return std::nullopt;
        const int code = window[i];
        // Only the bytes through the code are consumed; the rest of the window is read again. For
        // FF FF DB, i is 2 and `pos` moves by 3, onto the length.
        pos += i + 1;
        // These codes stand alone, with no length field, so the next marker is looked for directly
        // behind them.
        if (code == 0 || code == 0x01 || (code >= 0xD0 && code <= kSoi))
            continue;
        if (code == kSos || code == kEoi)
            return found;
        std::uint8_t lengthBytes[2];
        if (!readExactly(input, pos, lengthBytes, 2))
            return std::nullopt;
        // The length counts its own two bytes: one 8-bit table has length 67 and a payload of 65.
        // Below 2, the `length - 2` further down would wrap to a huge size.
        const std::size_t length = (std::size_t{lengthBytes[0]} << 8) | lengthBytes[1];
        if (length < 2)
            return std::nullopt;
        if (code == kDqt || isFrame(code)) {
            payload.resize(length - 2);
            if (!readExactly(input, pos + 2, payload.data(), payload.size()))
                return std::nullopt;
            if (!(code == kDqt ? readDqt(payload, found) : readFrame(payload, found)))
                return std::nullopt;
        }
        // `pos` still points at the length field, so adding the length lands just past the
        // segment. Other segments are skipped this way without reading their payload.
        pos += length;
    }
    return std::nullopt;
}

} // namespace

JpegQuantTable JpegQuality::scaledStandardTable(int quality, bool chrominance) {
    quality = std::clamp(quality, 1, 100);
    // The clamp above keeps this from dividing by zero. Quality 25 gives 200, 50 gives 100 (the
    // base table itself), 75 gives 50 and 100 gives 0.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    const JpegQuantTable& base = chrominance ? kChrominance : kLuminance;
    JpegQuantTable table{};
    // Adding 50 rounds to nearest: base 16 at scale 50 becomes 850 / 100 = 8. At quality 100 each
    // value comes to 0 and is raised to 1, since a quantiser of 0 is not valid.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
    return table;
}

int JpegQuality::estimate(const JpegQuantTable& luminance, const JpegQuantTable* chrominance) {
    const auto distance = [](const JpegQuantTable& a, const JpegQuantTable& b) {
        long long sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        return sum;
    };
    int best = 100;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int q = 100; q >= 1; --q) {
        long long d = distance(luminance, scaledStandardTable(q, false));
        if (chrominance)
            d += distance(*chrominance, scaledStandardTable(q, true));
        // Strictly less, with q falling, is what lets the higher quality win a tie; `<=` would
        // turn that round.
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

std::optional<int> JpegQuality::ofJpeg(const ByteInput& input) {
    const auto header = readHeaderTables(input);
    if (!header)
        return std::nullopt;
    const auto tableOf = [&header](std::size_t component) -> const JpegQuantTable* {
        if (component >= header->componentTables.size())
            return nullptr;
        const auto& table = header->tables[static_cast<std::size_t>(header->componentTables[component])];
        return table ? &*table : nullptr;
    };
    const JpegQuantTable* luminance = tableOf(0);
    if (!luminance)
        return std::nullopt;
    // Null for a greyscale picture, or when the second component's table was never defined;
    // luminance then decides alone. Both pointers lead into `header`, so they are equal exactly
    // when the two components name the same table index.
    const JpegQuantTable* chrominance = tableOf(1);
    // Where chroma shares the luminance table, that table says it all.
    if (chrominance == luminance)
        chrominance = nullptr;
    return estimate(*luminance, chrominance);
}

} // namespace imaging
