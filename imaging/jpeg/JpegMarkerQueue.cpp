/*
 * Keeps per-thread lists of JPEG metadata markers, one for output and one for input. add and
 * replace check the code and payload size first, then store their own copy of the bytes; they
 * return false with the last error set when the check or an allocation fails. add keeps call
 * order, while replace looks for a marker of the same kind and otherwise picks a place by code.
 */
#include "imaging/jpeg/JpegMarkerQueue.h"

#include "imaging/Error.h"

#include <algorithm>
#include <new>

namespace imaging {

namespace {

bool acceptable(int code, std::span<const std::uint8_t> payload) {
    if (!JpegMarker::isMetadataCode(code) || payload.size() > kJpegMaxPayload) {
        setLastError(Error::BadParameter);
        return false;
    }
    return true;
}

// The identifying text at the start of an APPn payload, up to its NUL.
std::span<const std::uint8_t> identifier(std::span<const std::uint8_t> payload) {
    // Bounds the search for the NUL, so a long binary payload is not scanned to its end.
    const std::size_t limit = std::min<std::size_t>(payload.size(), 64);
    for (std::size_t i = 0; i < limit; ++i)
        if (payload[i] == 0)
            return payload.first(i + 1);
    return {};
}

// Comments match on code alone, so replace keeps to one comment where add could append several.
// For APPn the identifiers must match including the NUL, which lets EXIF and XMP coexist under
// APP1.
bool sameKind(const JpegMarker& m, int code, std::span<const std::uint8_t> payload) {
    if (m.code != code)
        return false;
    if (code == kJpegComment)
        return true;
    const auto a = identifier(m.payload);
    const auto b = identifier(payload);
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

// Created on a thread's first call and destroyed when that thread ends, so the reference must not
// be handed to another thread that may outlive it.
JpegMarkerQueue& JpegMarkerQueue::output() {
    thread_local JpegMarkerQueue queue;
    return queue;
}

JpegMarkerQueue& JpegMarkerQueue::input() {
    thread_local JpegMarkerQueue queue;
    return queue;
}

bool JpegMarkerQueue::add(int code, std::span<const std::uint8_t> payload) {
    if (!acceptable(code, payload))
        return false;
    try {
        markers_.push_back({code, {payload.begin(), payload.end()}});
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    return true;
}

bool JpegMarkerQueue::replace(int code, std::span<const std::uint8_t> payload) {
    if (!acceptable(code, payload))
        return false;
    try {
        auto same = std::find_if(markers_.begin(), markers_.end(),
                                 [&](const JpegMarker& m) { return sameKind(m, code, payload); });
        if (same != markers_.end()) {
            // Overwrites in place, so the marker keeps its position; later markers of the same
            // kind are left alone.
            same->payload.assign(payload.begin(), payload.end());
            return true;
        }
        // Skips equal codes too: with E0, E1, E2 and FE queued, a new kind of E1 goes in before
        // E2. With no higher code, it goes at the end.
        auto after = std::find_if(markers_.begin(), markers_.end(),
                                  [&](const JpegMarker& m) { return m.code > code; });
        markers_.insert(after, JpegMarker{code, {payload.begin(), payload.end()}});
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    return true;
}

bool JpegMarkerQueue::hasExif() const {
    return std::any_of(markers_.begin(), markers_.end(), [](const JpegMarker& m) { return m.isExif(); });
}

bool JpegMarkerQueue::hasJfif() const {
    return std::any_of(markers_.begin(), markers_.end(), [](const JpegMarker& m) { return m.isJfif(); });
}

} // namespace imaging
