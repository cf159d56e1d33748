#pragma once
// The nine 14 x 14 menu bitmaps, shipped as Qt resources of the library.

#include "platform/shell/MenuBitmap.h"

#include <array>
#include <memory>

namespace extension {

class MenuBitmaps {
public:
    static constexpr int kSize = 14;
    /// Resource names in order: the "Lumetra Pro" entry, then Rotate,
    /// Resize, Caption & Frame, Effects/Filters, Rename, Format conversion,
    /// Crop and Upload to Flickr.
    static const std::array<const char*, 9> kNames;

    /// Loads all nine; an entry is null when its resource is missing or not
    /// 14 x 14.
    static std::array<std::shared_ptr<const platform::MenuBitmap>, 9> load();
    /// One bitmap by resource name ("rotate"); null when absent.
    static std::shared_ptr<const platform::MenuBitmap> loadOne(const char* name);
};

} // namespace extension
