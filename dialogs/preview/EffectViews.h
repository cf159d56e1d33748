#pragma once
// The before and after views of the Effects & Filters dialog and the
// full-screen preview: a picture decoded and scaled once per picture, the
// effect applied to a copy at each redraw with the batch's own code.

#include "engine/EffectSettings.h"
#include "imaging/Image.h"
#include "imaging/resample/FitSize.h"

#include <cstdint>

namespace dialogs::preview {

/// The light grey around a picture smaller than its view.
inline constexpr std::uint32_t kViewBackground = 0xD7D7D7;

/// A copy of `base` with the effect of `settings`; an unchanged copy when
/// the effect fails.
imaging::Image withEffect(const imaging::Image& base, const engine::EffectSettings& settings);

/// A `box`-sized picture of `background` with `picture` centred on it
/// (offsets half the spare room, truncated; the picture is cut where it is
/// larger). Only the background for an empty picture.
imaging::Image centredInBox(const imaging::Image& picture, imaging::Size box,
                            std::uint32_t background = kViewBackground);

} // namespace dialogs::preview
