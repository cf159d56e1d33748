#pragma once
// A small picture shown beside a menu entry: 24-bit colour with a coverage
// (alpha) byte per pixel, so each host can blend it onto its own menu
// background.

#include <cstdint>
#include <vector>

namespace platform {

struct MenuBitmap {
    int width = 0;
    int height = 0;
    /// width x height pixels, rows top first, bytes R, G, B, A each.
    std::vector<std::uint8_t> rgba;

    /// True when the size is positive and the pixels fill it exactly.
    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

} // namespace platform
