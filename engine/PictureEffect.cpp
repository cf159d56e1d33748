#include "engine/PictureEffect.h"

#include "engine/PictureTurn.h"
#include "imaging/IS40Pixels.h"

namespace engine {

namespace {

imaging::LookupTable inversionTable() {
    imaging::LookupTable table{};
    for (int k = 0; k < 256; ++k)
        table[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k);
    return table;
}

} // namespace

bool applyEffect(imaging::Image& image, const EffectSettings& settings) {
    switch (settings.effect) {
    case kEffectGrayscale:
        return imaging::IS40_ImageToGrayScale(image);
    case kEffectInvert: {
        const imaging::LookupTable invert = inversionTable();
        const auto table = [&](int bit) { return (settings.channelMask & bit) ? &invert : nullptr; };
        return imaging::IS40_ApplyLUTsToImage(image, table(1), table(2), table(4));
    }
    case kEffectSepia:
        return imaging::ISE40_DuotoneImage(image, settings.mainColour);
    case kEffectFlip:
        // The flips' results are not examined: a flip cannot fail on a
        // picture that was read.
        if (settings.flipOption == kFlipHorizontal)
            imaging::IS40_VerticalFlipImage(image);
        else if (settings.flipOption == kFlipVertical)
            imaging::IS40_HorizontalFlipImage(image);
        return true;
    default:
        return true;
    }
}

// Flipping the displayed picture is flipping the stored one between the
// turn there and back; a quarter turn exchanges rows and columns on the way,
// a half turn or a mirror keeps them.
EffectSettings effectOnStoredPixels(const EffectSettings& settings, int orientation) {
    EffectSettings stored = settings;
    if (settings.effect == kEffectFlip && PictureTurn::forOrientation(orientation).swapsSides()) {
        if (settings.flipOption == kFlipHorizontal)
            stored.flipOption = kFlipVertical;
        else if (settings.flipOption == kFlipVertical)
            stored.flipOption = kFlipHorizontal;
    }
    return stored;
}

std::string effectSuffix(const EffectSettings& settings) {
    switch (settings.effect) {
    case kEffectGrayscale:
        return "_grayscale";
    case kEffectInvert:
        return "_invert";
    case kEffectSepia:
        return "_sepia";
    case kEffectFlip:
        return settings.flipOption == kFlipHorizontal ? "_flip_h" : "_flip_v";
    default:
        return "";
    }
}

} // namespace engine
