#pragma once
// Internal to the imaging library: which exiv2 entries a strip level
// removes (see MetadataFilter.h for the lists), for the code that filters
// blocks and the TIFF stripper, which edits exiv2's view of a whole file.

#include "imaging/metadata/Exiv2Support.h"
#include "imaging/metadata/StripLevel.h"

namespace imaging {

/// With `keepImageTags` (a TIFF file's own IFD0) the tags describing its
/// pixels stay at every level.
bool removesExif(const Exiv2::Exifdatum& d, StripLevel level, bool keepImageTags);
bool removesXmp(const Exiv2::Xmpdatum& d, StripLevel level);
bool removesIptc(const Exiv2::Iptcdatum& d, StripLevel level);

/// Erases the entries of `data` that `removes` picks; true when any went.
template <class Data, class Removes> bool eraseIf(Data& data, Removes removes) {
    bool changed = false;
    for (auto it = data.begin(); it != data.end();) {
        if (removes(*it)) {
            it = data.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

} // namespace imaging
