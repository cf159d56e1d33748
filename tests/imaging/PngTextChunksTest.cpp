#include "imaging/codecs/PngTextChunks.h"

#include "CodecTestSupport.h"
#include "imaging/codecs/PngWriter.h"
#include "imaging/io/Dest.h"
#include "imaging/metadata/IptcBlock.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using imaging::MemoryInput;
using imaging::PngTextChunks;
using Bytes = std::vector<std::uint8_t>;

const std::string kPacket =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/png\"/>"
    "</rdf:RDF></x:xmpmeta>";

Bytes datasets() {
    const std::string text = "lake";
    Bytes d{0x1C, 0x02, 0x19, 0x00, static_cast<std::uint8_t>(text.size())};
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

Bytes pngWith(const imaging::MetadataBlocks* metadata, const Bytes& exif = {}) {
    auto dest = imaging::Dest::openMemory();
    EXPECT_GT(imaging::PngWriter::write(*dest, imaging::Image::rgb(4, 3), 4, metadata, exif), 0u);
    return dest->takeMemory();
}

// A small EXIF block: a little-endian TIFF structure with one entry, Make.
const Bytes kExif{'I', 'I', 42, 0, 8, 0,   0,   0,   1, 0, 0x0F, 0x01, 2,
                  0,   4,   0,  0, 0, 'C', 'a', 'm', 0, 0, 0,    0,    0};

// A chunk as the file holds it: length, type, data, checksum.
Bytes chunk(const std::string& type, const Bytes& data) {
    Bytes c{static_cast<std::uint8_t>(data.size() >> 24), static_cast<std::uint8_t>(data.size() >> 16),
            static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    c.insert(c.end(), type.begin(), type.end());
    c.insert(c.end(), data.begin(), data.end());
    const uLong crc = crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4));
    for (int shift : {24, 16, 8, 0})
        c.push_back(static_cast<std::uint8_t>(crc >> shift));
    return c;
}

// `png` with `extra` chunks after its header chunk.
Bytes inserted(Bytes png, const Bytes& extra) {
    png.insert(png.begin() + 33, extra.begin(), extra.end()); // signature 8 + IHDR 25
    return png;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The data of a text chunk "Raw profile type NAME" as image tools write it:
// the name, the length in decimal, then the bytes in hexadecimal.
Bytes rawProfile(const std::string& name, const Bytes& bytes) {
    std::string hex;
    for (const std::uint8_t b : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    Bytes raw = text("Raw profile type " + name);
    raw.push_back(0);
    const Bytes profile = text("\n" + name + "\n" + std::to_string(bytes.size()) + "\n" + hex + "\n");
    raw.insert(raw.end(), profile.begin(), profile.end());
    return raw;
}

TEST(PngTextChunks, WhatTheWriterPutsTheReaderFinds) {
    imaging::MetadataBlocks blocks;
    blocks.xmp = kPacket;
    blocks.iptc = datasets();
    const Bytes png = pngWith(&blocks);
    const imaging::MetadataBlocks back = PngTextChunks::read(MemoryInput(png));
    EXPECT_EQ(back.xmp, kPacket);
    EXPECT_EQ(back.iptc, datasets());
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(pngWith(nullptr))).empty());
}

TEST(PngTextChunks, OtherWritersFormsAreRead) {
    const Bytes plain = pngWith(nullptr);
    // An XMP packet in a compressed iTXt chunk.
    Bytes compressed(compressBound(static_cast<uLong>(kPacket.size())));
    uLongf size = static_cast<uLongf>(compressed.size());
    ASSERT_EQ(compress(compressed.data(), &size, reinterpret_cast<const Bytef*>(kPacket.data()),
                       static_cast<uLong>(kPacket.size())),
              Z_OK);
    compressed.resize(size);
    Bytes itxt = text("XML:com.adobe.xmp");
    itxt.insert(itxt.end(), {0, 1, 0, 0, 0});
    itxt.insert(itxt.end(), compressed.begin(), compressed.end());
    // IPTC inside Photoshop resources, in a tEXt raw profile of the 8bim kind.
    const Bytes irb = imaging::IptcBlock::toPhotoshop(datasets());
    const Bytes raw = rawProfile("8bim", irb);

    Bytes extra = chunk("iTXt", itxt);
    const Bytes t = chunk("tEXt", raw);
    extra.insert(extra.end(), t.begin(), t.end());
    const imaging::MetadataBlocks back = PngTextChunks::read(MemoryInput(inserted(plain, extra)));
    EXPECT_EQ(back.xmp, kPacket);
    EXPECT_EQ(back.iptc, datasets());
}

TEST(PngTextChunks, DamagedChunksAreLeftBehind) {
    const Bytes plain = pngWith(nullptr);
    Bytes itxt = text("XML:com.adobe.xmp");
    itxt.insert(itxt.end(), {0, 0, 0, 0, 0});
    itxt.insert(itxt.end(), kPacket.begin(), kPacket.end());
    Bytes bad = chunk("iTXt", itxt);
    bad[bad.size() - 1] ^= 0xFF; // checksum off
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(inserted(plain, bad))).xmp.empty());

    // A chunk longer than the file, a compressed text that does not inflate,
    // a raw profile whose length lies: nothing, and no reading past the end.
    Bytes longChunk = chunk("iTXt", itxt);
    longChunk[0] = 0x7F;
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(inserted(plain, longChunk))).empty());
    Bytes broken = text("XML:com.adobe.xmp");
    broken.insert(broken.end(), {0, 1, 0, 0, 0, 0x78, 0x9C, 1, 2, 3});
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(inserted(plain, chunk("iTXt", broken)))).empty());
    Bytes lying = text("Raw profile type iptc");
    lying.push_back(0);
    const Bytes body = text("\niptc\n   99999\n1c02190004\n");
    lying.insert(lying.end(), body.begin(), body.end());
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(inserted(plain, chunk("tEXt", lying)))).empty());
    EXPECT_TRUE(PngTextChunks::read(MemoryInput(text("not a png at all"))).empty());
}

TEST(PngTextChunks, TheExifBlockInEveryFormWritersUse) {
    const Bytes plain = pngWith(nullptr);
    EXPECT_TRUE(PngTextChunks::exif(MemoryInput(plain)).empty());

    // Ours: an eXIf chunk before the picture data, as viewers look for it.
    const Bytes ours = pngWith(nullptr, kExif);
    EXPECT_EQ(PngTextChunks::exif(MemoryInput(ours)), kExif);
    const std::string asText(ours.begin(), ours.end());
    EXPECT_LT(asText.find("eXIf"), asText.find("IDAT"));

    // Older image tools: a raw profile "exif" holding the JPEG segment's payload.
    Bytes segment = text(std::string("Exif\0\0", 6));
    segment.insert(segment.end(), kExif.begin(), kExif.end());
    const Bytes raw = rawProfile("exif", segment);
    EXPECT_EQ(PngTextChunks::exif(MemoryInput(inserted(plain, chunk("tEXt", raw)))), kExif);

    // The eXIf chunk wins over the older form wherever it stands.
    Bytes other = kExif;
    other[18] = 'X';
    Bytes both = chunk("tEXt", raw);
    const Bytes exifChunk = chunk("eXIf", other);
    both.insert(both.end(), exifChunk.begin(), exifChunk.end());
    EXPECT_EQ(PngTextChunks::exif(MemoryInput(inserted(plain, both))), other);

    // A block that fails its checksum or is no TIFF structure stays behind.
    Bytes bad = chunk("eXIf", kExif);
    bad[bad.size() - 1] ^= 0xFF;
    EXPECT_TRUE(PngTextChunks::exif(MemoryInput(inserted(plain, bad))).empty());
    EXPECT_TRUE(PngTextChunks::exif(MemoryInput(inserted(plain, chunk("eXIf", text("Exif\0\0MM"))))).empty());
}

} // namespace
