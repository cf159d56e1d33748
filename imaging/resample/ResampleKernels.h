#pragma once
// The inner loops of the resampler. Samples between the two passes are
// 16-bit with kMidBits fraction bits, so the second pass starts from more
// than 8 bits of precision, and keep the filter's overshoot below 0 and
// above 255, so the result is the exact separable filter of the picture.

#include <cstdint>

namespace imaging::resample {

inline constexpr int kMidBits = 6;
/// Range of samples between passes: -512..511.98, far beyond any overshoot
/// of the filter on 0..255.
inline constexpr int kMidMin = -32768;
inline constexpr int kMidMax = 32767;

/// out[j] = sum over k of weights[k] x rows[k][j], for j in [0, count):
/// 8-bit samples in, samples between passes out.
void verticalToMid(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int count,
                   std::int16_t* out);
/// As verticalToMid, 8-bit samples in and out (the only pass).
void verticalToByte(const std::uint8_t* const* rows, const std::int16_t* weights, int taps, int count,
                    std::uint8_t* out);
/// As verticalToMid, samples between passes in, 8-bit samples out.
void verticalMidToByte(const std::int16_t* const* rows, const std::int16_t* weights, int taps, int count,
                       std::uint8_t* out);

/// One channel of a row: out[x * 3] = sum over k of weights[x][k] x
/// plane[start[x] + k] for x in [0, count). `taps` is a multiple of 8.
/// `fractionBits` says how many fraction bits the plane's samples carry
/// (0 or kMidBits); toMid keeps kMidBits in the result, otherwise 8 bits.
void horizontalToMid(const std::int16_t* plane, const std::int32_t* start, const std::int16_t* weights,
                     int taps, int count, std::int16_t* out);
void horizontalToByte(const std::int16_t* plane, int fractionBits, const std::int32_t* start,
                      const std::int16_t* weights, int taps, int count, std::uint8_t* out);

/// Splits an interleaved RGB row of `width` pixels into three planes of
/// 16-bit samples, each `planeStride` apart; samples beyond width are zero.
void splitPlanes(const std::uint8_t* row, int width, std::int16_t* planes, int planeStride);
void splitPlanes(const std::int16_t* row, int width, std::int16_t* planes, int planeStride);

} // namespace imaging::resample
