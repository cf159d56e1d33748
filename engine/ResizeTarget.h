#pragma once
// The size a picture is resized to, from the resize options and the
// picture's own size.

namespace engine {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

/// Presets: 1 640x480, 2 800x600, 3 1024x768, 4 handheld (240x320 and
/// 320x240), 5 custom. Keeping the aspect fits the picture into the box
/// (truncating, but never below 1 pixel a side); the handheld preset then
/// makes the longer side 320.
/// Any other preset gives 0 x 0.
Size resizeTarget(int resizeType, int customWidth, int customHeight, bool keepAspect, int width, int height);

} // namespace engine
