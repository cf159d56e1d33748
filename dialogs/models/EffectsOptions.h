#pragma once
// What the Effects & Filters dialog holds: the effect, the value of each
// effect's options panel as last shown, which panels were shown, and the
// output options. The dialog reads the effect and the output options when
// it opens; each panel reads its own stored value when it is created. OK
// writes the effect and the output options, and a panel's value only when
// that panel was shown.

#include "dialogs/models/OutputOptions.h"
#include "engine/EffectSettings.h"

#include <array>
#include <cstdint>

namespace dialogs {

/// The effect codes of the effect list's entries, in list order:
/// "Grayscale", "Invert colors", "Sepia", "Flip".
inline constexpr std::array<int, 4> kEffectCodes{engine::kEffectGrayscale, engine::kEffectInvert,
                                                 engine::kEffectSepia, engine::kEffectFlip};

struct EffectsOptions {
    static constexpr int kDefaultChannelMask = 7;
    static constexpr std::uint32_t kDefaultMainColour = 0x0080FF;
    static constexpr int kDefaultFlipOption = engine::kFlipVertical;

    int effect = engine::kEffectGrayscale;
    int channelMask = kDefaultChannelMask;
    std::uint32_t mainColour = kDefaultMainColour;
    int flipOption = kDefaultFlipOption;
    // Panels shown while the dialog was open: their values are stored on OK.
    bool invertShown = false;
    bool sepiaShown = false;
    bool flipShown = false;
    OutputOptions output;

    /// Reads the effect and the output options. When the settings root does
    /// not exist (a first run) returns false and leaves the first-run state:
    /// "Grayscale", "High", the default output folder and the suffixed name.
    /// A stored quality other than the four levels becomes 75; an unknown
    /// effect code becomes grayscale.
    bool load();
    /// Writes the effect, the output options and the values of the panels
    /// that were shown; false when the settings root could not be opened for
    /// writing (nothing is written then).
    bool store() const;
    /// Copies the choices into an Effects job.
    void applyTo(engine::BatchJob& job) const;
    /// The settings the after view, the full-screen preview and the batch apply.
    engine::EffectSettings effectSettings() const;

    /// The effect list entry of an effect code; 0 ("Grayscale") for any
    /// code the list does not hold.
    static int listIndex(int code);
    /// The effect code of a list entry.
    static int codeAt(int index);

    // What each panel starts from when it is created: the stored value, or
    // the default when the settings root or the value is missing.
    /// Bits 0..2 only.
    static int storedChannelMask();
    static std::uint32_t storedMainColour();
    /// 1 for a stored 1, else 2.
    static int storedFlipOption();
};

} // namespace dialogs
