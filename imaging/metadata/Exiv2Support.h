#pragma once
// Internal to the imaging library: exiv2's headers (its 0.27 API still hands
// out std::auto_ptr, which C++17 deprecates) and the one-time set-up its XMP
// parser needs before threads use it. Only .cpp files include this header.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "imaging/exif/ExifContent.h"

#include <mutex>

namespace imaging {

/// Mutes exiv2 (see ExifContent::prepareLibrary) and initialises its XMP
/// toolkit once per process, with a lock around the namespace registry that
/// decoding a packet may change, so pictures can be cleaned on several
/// threads at once; call before any other exiv2 use.
inline void prepareExiv2() {
    ExifContent::prepareLibrary();
    static std::mutex registry;
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(
            [](void* data, bool lock) {
                auto* m = static_cast<std::mutex*>(data);
                if (lock)
                    m->lock();
                else
                    m->unlock();
            },
            &registry);
    });
}

} // namespace imaging
