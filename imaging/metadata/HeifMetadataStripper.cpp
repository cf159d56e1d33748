/*
 * Overwrites the metadata items of a box-structured picture file while keeping its length. strip()
 * goes from the top boxes into meta, takes item kinds from iinf and byte ranges from iloc into one
 * map keyed by item id, then gathers each EXIF or XMP item into a buffer, has MetadataFilter clean
 * it and scatters the equally long result back. The order matters: readItemLocations() fills in
 * only items that readItemInfo() has registered. It also checks the ranges that gather() and
 * scatter() later use without testing them again.
 */
#include "imaging/metadata/HeifMetadataStripper.h"

#include "imaging/metadata/MetadataFilter.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace imaging {

namespace {

using Outcome = FilteredBlock::Outcome;
using Bytes = std::vector<std::uint8_t>;

// A box's content within the file.
struct Box {
    std::string type;
    std::size_t content = 0; ///< offset of what follows the header
    std::size_t end = 0;     ///< offset just past the box
};

// Reads big-endian numbers within [pos, end); every read is checked.
class Reader {
public:
    // Clipping `end` to the data lets the later tests compare with end_ alone and still stay
    // inside the buffer.
    Reader(std::span<const std::uint8_t> data, std::size_t pos, std::size_t end)
        : data_(data), pos_(pos), end_(std::min(end, data.size())) {}
    // Stays false after the first failed read, so a caller can make several reads and test once at
    // the end. Values read after a failure must not be used.
    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t end() const { return end_; }
    // A width of 0 returns 0 without moving, which readItemLocations() needs for fields a file
    // leaves out. A failed read also returns 0, so only ok() tells the two apart.
    std::uint64_t number(unsigned bytes) {
        if (bytes > 8 || pos_ > end_ || end_ - pos_ < bytes) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | data_[pos_ + i];
        pos_ += bytes;
        return v;
    }
    // Relies on pos_ not lying past end_, or the subtraction would wrap. That holds as callers
    // start inside their range and no read moves beyond it.
    std::string text(std::size_t length) {
        if (end_ - pos_ < length) {
            ok_ = false;
            return {};
        }
        std::string s(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      data_.begin() + static_cast<std::ptrdiff_t>(pos_ + length));
        pos_ += length;
        return s;
    }
    // A zero-terminated string; one running to the end is taken as it is.
    std::string cString() {
        // Running out of bytes is no error here: a field missing at the end of a box reads as an
        // empty text and ok() stays as it was.
        std::string s;
        while (pos_ < end_ && data_[pos_] != 0)
            s += static_cast<char>(data_[pos_++]);
        if (pos_ < end_)
            ++pos_;
        return s;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_;
    std::size_t end_;
    bool ok_ = true;
};

// The boxes directly inside [begin, end).
std::optional<std::vector<Box>> children(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end) {
    std::vector<Box> boxes;
    std::size_t pos = begin;
    while (pos < end) {
        Reader r(data, pos, end);
        std::uint64_t size = r.number(4);
        Box box;
        box.type = r.text(4);
        // The 32-bit size has two special values: 1 means that a 64-bit size follows the type, and
        // 0 that the box runs to the end of the enclosing range.
        if (size == 1)
            size = r.number(8);
        else if (size == 0)
            size = end - pos;
        // The size includes the header, so it must cover at least that and stay within the parent.
        // This also makes pos advance on each pass. A size of 24 at position 100 gives content at
        // 108 and end at 124. One bad box, or a few stray bytes at the end, fails the whole list.
        if (!r.ok() || size < r.position() - pos || size > end - pos)
            return std::nullopt;
        box.content = r.position();
        box.end = pos + static_cast<std::size_t>(size);
        boxes.push_back(box);
        pos = box.end;
    }
    return boxes;
}

// The result points into `boxes`, so that list must outlive it. With several boxes of one type the
// first is taken.
const Box* find(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type)
            return &b;
    return nullptr;
}

enum class ItemKind { Exif, Xmp, Other };

struct Item {
    ItemKind kind = ItemKind::Other;
    bool encoded = false; ///< a MIME item with a content encoding (compressed)
    // Tells what the stored offsets count from: 0 is the start of the file, 1 the content of the
    // idat box. strip() refuses higher values for metadata items.
    int construction = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents; ///< absolute offset, length
};

// Item types from the item information box.
bool readItemInfo(std::span<const std::uint8_t> data, const Box& iinf, std::map<std::uint32_t, Item>& items) {
    Reader r(data, iinf.content, iinf.end);
    // The version sets the width of the fields that follow; the three flag bytes after it are only
    // stepped over.
    const auto version = r.number(1);
    r.number(3);
    r.number(version == 0 ? 2 : 4); // entry count: the boxes say it
    if (!r.ok())
        return false;
    const auto entries = children(data, r.position(), iinf.end);
    if (!entries)
        return false;
    for (const Box& infe : *entries) {
        if (infe.type != "infe")
            continue;
        Reader e(data, infe.content, infe.end);
        const auto v = e.number(1);
        e.number(3);
        if (v < 2)
            continue; // no item type before version 2
        const auto id = static_cast<std::uint32_t>(e.number(v == 2 ? 2 : 4));
        e.number(2); // protection index
        const std::string type = e.text(4);
        if (!e.ok())
            return false;
        // Read only to get past it, as a MIME item's content type and encoding come next.
        e.cString(); // item name
        // Items of other types are registered too, so a file with typed entries must also have a
        // readable iloc box or strip() fails.
        Item& item = items[id];
        if (type == "Exif") {
            item.kind = ItemKind::Exif;
        } else if (type == "mime") {
            const std::string contentType = e.cString();
            // The encoding may be left out; it then reads as empty and the item counts as
            // uncompressed.
            const std::string encoding = e.cString();
            if (contentType == "application/rdf+xml") {
                item.kind = ItemKind::Xmp;
                item.encoded = !encoding.empty();
            }
        }
    }
    return true;
}

// Where each item's bytes lie, from the item location box.
bool readItemLocations(std::span<const std::uint8_t> data, const Box& iloc, const Box* idat,
                       std::map<std::uint32_t, Item>& items) {
    Reader r(data, iloc.content, iloc.end);
    const auto version = r.number(1);
    r.number(3);
    const auto sizes = r.number(1);
    const auto sizes2 = r.number(1);
    // Each half byte is a field width in bytes: a first byte of 0x44 means four-byte offsets and
    // four-byte lengths. The index width applies only from version 1 on.
    const unsigned offsetSize = static_cast<unsigned>(sizes >> 4);
    const unsigned lengthSize = static_cast<unsigned>(sizes & 0x0F);
    const unsigned baseSize = static_cast<unsigned>(sizes2 >> 4);
    const unsigned indexSize = version >= 1 ? static_cast<unsigned>(sizes2 & 0x0F) : 0;
    const auto count = r.number(version < 2 ? 2 : 4);
    // Testing ok() on each pass stops a count larger than the box can hold at the first failed
    // read.
    for (std::uint64_t i = 0; i < count && r.ok(); ++i) {
        const auto id = static_cast<std::uint32_t>(r.number(version < 2 ? 2 : 4));
        int construction = 0;
        if (version >= 1)
            construction = static_cast<int>(r.number(2) & 0x0F);
        r.number(2); // data reference: this file
        const std::uint64_t base = r.number(baseSize);
        const auto extents = r.number(2);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> located;
        for (std::uint64_t k = 0; k < extents && r.ok(); ++k) {
            r.number(indexSize);
            const std::uint64_t offset = r.number(offsetSize);
            const std::uint64_t length = r.number(lengthSize);
            located.emplace_back(base + offset, length);
        }
        if (!r.ok())
            return false;
        // Looked up only after the whole entry is read, since the fields of an unwanted item must
        // be passed to reach the next entry.
        const auto it = items.find(id);
        if (it == items.end() || it->second.kind == ItemKind::Other)
            continue;
        it->second.construction = construction;
        // Offsets of data stored in the item data box count from its content.
        const std::uint64_t origin = construction == 1 && idat ? idat->content : 0;
        const std::uint64_t limit = construction == 1 && idat ? idat->end : data.size();
        for (auto& [offset, length] : located) {
            // With the idat content at 500, a stored offset of 20 becomes 520. From here on the
            // extents hold positions in the file, which gather() and scatter() index with
            // directly.
            offset += origin;
            // A zero length stands for the rest of the range only when the item has a single
            // extent; among several it stays an empty piece.
            if (length == 0 && located.size() == 1 && offset <= limit)
                length = limit - offset; // "to the end"
            // Comparing with limit - offset avoids adding offset and length, a sum that could
            // overflow for hostile numbers.
            if (offset > limit || length > limit - offset)
                return false;
        }
        it->second.extents = std::move(located);
    }
    return r.ok();
}

// Joins the extents in their listed order, so an item stored in pieces can be filtered as one
// block.
Bytes gather(std::span<const std::uint8_t> data, const Item& item) {
    Bytes bytes;
    for (const auto& [offset, length] : item.extents)
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                     data.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return bytes;
}

// The reverse of gather(): with extents of 10 and 6 bytes, bytes 0 to 9 go to the first and 10 to
// 15 to the second. `bytes` must be as long as all extents together, which placeInItem() ensures
// by keeping the item's length.
void scatter(Bytes& file, const Item& item, const Bytes& bytes) {
    std::size_t from = 0;
    for (const auto& [offset, length] : item.extents) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), length,
                    file.begin() + static_cast<std::ptrdiff_t>(offset));
        from += length;
    }
}

// `item` with the filtered block (or, when nothing is left, `empty`) at
// `at`, the rest up to the old length filled with `fill`; the old bytes when
// nothing goes, nothing with `error` set when it cannot be cleaned.
std::optional<Bytes> placeInItem(Bytes item, std::size_t at, FilteredBlock f, const Bytes& empty,
                                 std::uint8_t fill, Error& error) {
    switch (f.outcome) {
    case Outcome::Unreadable:
        error = Error::Corrupt;
        return std::nullopt;
    case Outcome::Unchanged:
        return item;
    case Outcome::Removed:
        // From here the empty block is treated like a rewritten one, with the same size test and
        // padding.
        f.bytes = empty;
        break;
    case Outcome::Rewritten:
        break;
    }
    // An item of 100 bytes with `at` 10 has room for 90; a block of 91 is refused, as growing the
    // item would run over its extents. `at` must not exceed the item's size.
    if (f.bytes.size() > item.size() - at) {
        error = Error::TooLarge;
        return std::nullopt;
    }
    std::copy(f.bytes.begin(), f.bytes.end(), item.begin() + static_cast<std::ptrdiff_t>(at));
    // Covers what remains of the longer old block, so its tail does not stay behind the new one.
    std::fill(item.begin() + static_cast<std::ptrdiff_t>(at + f.bytes.size()), item.end(), fill);
    return item;
}

// The cleaned bytes of an EXIF item: zeros after the new TIFF structure.
std::optional<Bytes> cleanExifItem(Bytes item, StripLevel level, Error& error) {
    if (item.size() < 4) {
        error = Error::Corrupt;
        return std::nullopt;
    }
    // Four bytes give where the TIFF header lies after them ("Exif\0\0" between).
    const std::uint64_t skip = (std::uint64_t{item[0]} << 24) | (item[1] << 16) | (item[2] << 8) | item[3];
    if (skip > item.size() - 4) {
        error = Error::Corrupt;
        return std::nullopt;
    }
    // A skip of 6 puts the TIFF header at byte 10. placeInItem() leaves the bytes before it alone,
    // so the stored skip still fits afterwards.
    const std::size_t tiffAt = 4 + static_cast<std::size_t>(skip);
    const std::span<const std::uint8_t> tiff(item.data() + tiffAt, item.size() - tiffAt);
    // Nothing left: an empty structure in the block's byte order, one IFD without entries.
    const Bytes empty = tiff.size() >= 2 && tiff[0] == 'M' ? Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}
                                                           : Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    FilteredBlock f = MetadataFilter::exif(tiff, level);
    return placeInItem(std::move(item), tiffAt, std::move(f), empty, 0, error);
}

// The cleaned bytes of an XMP item: blanks after the new packet, which XML
// readers pass over.
std::optional<Bytes> cleanXmpItem(Bytes item, StripLevel level, Error& error) {
    constexpr std::string_view kEmpty = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
    // Filtered in a statement of its own because the next one moves `item` away, and the order in
    // which a call's arguments are evaluated is not fixed.
    FilteredBlock f = MetadataFilter::xmp(item, level);
    return placeInItem(std::move(item), 0, std::move(f), Bytes(kEmpty.begin(), kEmpty.end()), ' ', error);
}

} // namespace

StrippedFile HeifMetadataStripper::strip(std::span<const std::uint8_t> file, StripLevel level) {
    const auto top = children(file, 0, file.size());
    const Box* meta = top ? find(*top, "meta") : nullptr;
    // A file without a meta box counts as damaged, not as one without metadata. The four bytes are
    // the version and flags skipped below, ahead of the child boxes.
    if (!meta || meta->end - meta->content < 4)
        return StrippedFile::failed(Error::Corrupt);
    const auto inside = children(file, meta->content + 4, meta->end);
    if (!inside)
        return StrippedFile::failed(Error::Corrupt);
    const Box* iinf = find(*inside, "iinf");
    const Box* iloc = find(*inside, "iloc");
    std::map<std::uint32_t, Item> items;
    // Without an iinf box the map stays empty, iloc is not needed and the file comes back
    // unchanged.
    if (iinf && !readItemInfo(file, *iinf, items))
        return StrippedFile::failed(Error::Corrupt);
    if (!items.empty() && (!iloc || !readItemLocations(file, *iloc, find(*inside, "idat"), items)))
        return StrippedFile::failed(Error::Corrupt);

    StrippedFile result;
    // The cleaned items go into this copy, while gather() keeps reading from the untouched input.
    result.bytes.assign(file.begin(), file.end());
    for (const auto& [id, item] : items) {
        if (item.kind == ItemKind::Other)
            continue;
        // Tested after the kind, so a picture item stored in such a way does not stop the
        // cleaning.
        if (item.construction > 1 || item.encoded)
            return StrippedFile::failed(Error::Unsupported);
        const Bytes old = gather(file, item);
        Error error = Error::None;
        const auto cleaned = item.kind == ItemKind::Exif ? cleanExifItem(old, level, error)
                                                         : cleanXmpItem(old, level, error);
        // One item that cannot be cleaned fails the whole call, so a partly cleaned copy is not
        // returned.
        if (!cleaned)
            return StrippedFile::failed(error);
        // An unchanged item comes back as it was, and a rewritten one may also turn out identical;
        // neither marks the file as changed.
        if (*cleaned == old)
            continue;
        scatter(result.bytes, item, *cleaned);
        result.changed = true;
    }
    return result;
}

} // namespace imaging
