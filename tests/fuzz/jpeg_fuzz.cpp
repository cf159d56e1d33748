// libFuzzer target: JPEG header walk, probe, decode at full and reduced
// scale (from memory, and streamed as from a file), and lossless transform
// of arbitrary bytes.
#include "FuzzBudget.h"
#include "StreamedInput.h"
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegTransform.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::MemoryBudget::Scope budget(fuzz::kPictureBudgetBytes);
    const std::span<const std::uint8_t> in(data, size);
    imaging::JpegHeader::parse(in);
    const auto info = imaging::JpegDecoder::probe(in);
    // Larger pictures are bounded by the library's own limits; here they
    // would only trip the fuzzer's memory ceiling.
    if (!info || static_cast<std::uint64_t>(info->width) * static_cast<std::uint64_t>(info->height) > 4000000)
        return 0;
    imaging::JpegDecoder::decode(in);
    imaging::JpegDecoder::decode(StreamedInput(in), 1 + static_cast<int>(size % 8));
    auto dest = imaging::Dest::openMemory();
    imaging::JpegTransform::apply(in, *dest, static_cast<int>(size % 8));
    return 0;
}
