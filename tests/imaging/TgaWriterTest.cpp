#include "imaging/TgaReader.h"
#include "imaging/TgaWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::TgaWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::TgaReader::read(b); }

TEST(TgaWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("tga", write, read); }

TEST(TgaWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

} // namespace
