#include "imaging/PcxReader.h"
#include "imaging/PcxWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::PcxWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::PcxReader::read(b); }

TEST(PcxWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("pcx", write, read); }

TEST(PcxWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

} // namespace
