#include "engine/CExif.h"

#include "engine/SourcePicture.h"
#include "imaging/IS40Exif.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarker.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cstring>
#include <span>

using namespace imaging;

namespace {

// The source's EXIF block (FF E1, length, payload), exactly as the file
// holds it (a WebP's or HEIF file's as a JPEG would hold it).
std::vector<std::uint8_t> rawBlockOf(engine::SourcePicture& source) {
    const auto tiff = source.exifBlock();
    const std::size_t length = 2 + kExifPrefix.size() + tiff.size();
    if (tiff.empty() || length > 0xFFFF)
        return {};
    std::vector<std::uint8_t> block{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length & 0xFF)};
    block.insert(block.end(), kExifPrefix.begin(), kExifPrefix.end());
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

// True when `block` still holds every tag and the thumbnail of `source`,
// plus `added` tags: near the segment's 64 KB limit the serialiser drops the
// thumbnail or large tags to make room.
bool keepsEverything(const ExifReader& source, const std::optional<std::vector<std::uint8_t>>& block,
                     std::size_t added) {
    constexpr std::size_t kBlockHead = 4 + kExifPrefix.size(); // FF E1, length, "Exif\0\0"
    if (!block || block->size() <= kBlockHead)
        return false;
    const auto written = ExifReader::fromTiff(std::span(*block).subspan(kBlockHead));
    return written && written->tagCount() >= source.tagCount() + added &&
           written->thumbnail().size() == source.thumbnail().size();
}

std::unique_ptr<ExifWriter> writerWithTagsOf(const ExifReader& reader) {
    auto writer = IS40_EXIFCreateWriter();
    if (!writer || !IS40_EXIFCopyTagsToWriter(*writer, reader))
        return nullptr;
    return writer;
}

// The first 4 bytes of a block are FF E1 and the length: not payload.
bool queue(const std::vector<std::uint8_t>& block) {
    if (block.size() < 4)
        return false;
    return IS40_AddJPGOutputMarker(kJpegApp1, std::span(block).subspan(4));
}

std::uint16_t read16(const std::uint8_t* p, bool big) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return big == (std::endian::native == std::endian::big) ? v : IS40_SwapShort(v);
}

std::uint32_t read32(const std::uint8_t* p, bool big) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return big == (std::endian::native == std::endian::big) ? v : IS40_SwapLong(v);
}

// Writes `value` as 16 bits into the value field of `tag`'s entry, when the
// block has that entry and the field lies inside the block.
void patchShort(std::vector<std::uint8_t>& block, std::uint16_t tag, std::uint16_t value) {
    const auto pos = IS40_EXIFGetTagPos(block, tag, kExifIfdAll);
    if (!pos || pos->position == 0 || (pos->flags & kExifTagPosNotPatchable) != 0 ||
        pos->position + 12 > block.size())
        return;
    const bool big = (pos->flags & kExifTagPosBigEndian) != 0;
    const std::uint8_t* entry = block.data() + pos->position;
    if (read16(entry, big) != tag)
        return;
    const std::uint64_t bytes =
        std::uint64_t{ExifStructure::typeSize(read16(entry + 2, big))} * read32(entry + 4, big);
    std::size_t at = pos->position + 8;
    if (bytes > 4)
        at = pos->baseOffset + std::size_t{read32(entry + 8, big)};
    if (at > block.size() || block.size() - at < 2)
        return;
    block[at + (big ? 0 : 1)] = static_cast<std::uint8_t>(value >> 8);
    block[at + (big ? 1 : 0)] = static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

bool CExif::CopyExifWithDescription(engine::SourcePicture& source) {
    const imaging::ExifReader* reader = source.exif();
    if (!reader)
        return false;
    const auto writer = writerWithTagsOf(*reader);
    if (!writer)
        return false;
    const auto* text = reinterpret_cast<const std::uint8_t*>(kDescription);
    const auto length = static_cast<std::uint32_t>(std::strlen(kDescription));
    const bool added = !IS40_EXIFGetString(*reader, kDescriptionTag, kExifIfdAll).has_value();
    if (IS40_EXIFWriterAddTag(*writer, kDescriptionTag, 2, length, std::span(text, length))) {
        const auto block = IS40_EXIFWriteTags(*writer);
        if (keepsEverything(*reader, block, added ? 1 : 0))
            return queue(*block);
    }
    // The description does not fit beside everything the source holds: the
    // source's block goes whole, without it.
    const auto raw = rawBlockOf(source);
    return !raw.empty() && queue(raw);
}

bool CExif::CopyExifSetOrientation(engine::SourcePicture& source, std::uint16_t tag, int value) {
    const imaging::ExifReader* reader = source.exif();
    if (!reader)
        return false;
    const auto writer = writerWithTagsOf(*reader);
    if (!writer)
        return false;
    auto block = IS40_EXIFWriteTags(*writer);
    if (!keepsEverything(*reader, block, 0)) {
        // Rewritten, the block would lose part of itself: patch the source's own.
        block = rawBlockOf(source);
        if (block->empty())
            return false;
    }
    if (value != 0)
        patchShort(*block, tag, static_cast<std::uint16_t>(value));
    return queue(*block);
}

int CExif::ReadExifNumber(engine::SourcePicture& source, std::uint16_t tag) {
    const imaging::ExifReader* reader = source.exif();
    if (!reader)
        return 0;
    const auto text = IS40_EXIFGetString(*reader, tag, 31);
    if (!text)
        return 0;
    // The usual decimal prefix rule: spaces, a sign, then digits.
    std::size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i])))
        ++i;
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+'))
        negative = (*text)[i++] == '-';
    long long number = 0;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i)
        number = std::min<long long>(number * 10 + ((*text)[i] - '0'), 1LL + INT_MAX);
    if (negative)
        number = -number;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool CExif::CopyExifWithDescription(const std::string& sourcePath) {
    engine::SourcePicture source(sourcePath);
    return CopyExifWithDescription(source);
}

bool CExif::CopyExifSetOrientation(const std::string& sourcePath, std::uint16_t tag, int value) {
    engine::SourcePicture source(sourcePath);
    return CopyExifSetOrientation(source, tag, value);
}

int CExif::ReadExifNumber(const std::string& path, std::uint16_t tag) {
    engine::SourcePicture source(path);
    return ReadExifNumber(source, tag);
}
