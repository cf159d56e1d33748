#pragma once
// The ten 14 x 14 menu bitmaps, shipped as Qt resources of the library.

#include "platform/shell/MenuBitmap.h"

#include <array>
#include <memory>

namespace extension {

class MenuBitmaps {
public:
    static constexpr int kSize = 14;
    /// Resource names in order: the "Lumetra Pro" entry, then Rotate,
    /// Resize, Caption & Frame, Effects/Filters, Rename, Format conversion,
    /// Crop, Upload to Flickr and Remove personal data.
    static const std::array<const char*, 10> kNames;

    /// Loads all ten; an entry is null when its resource is missing or not
    /// 14 x 14.
    static std::array<std::shared_ptr<const platform::MenuBitmap>, 10> load();
    /// One bitmap by resource name ("rotate"); null when absent.
    static std::shared_ptr<const platform::MenuBitmap> loadOne(const char* name);
};

} // namespace extension
