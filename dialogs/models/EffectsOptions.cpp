/*
 * Carries the effect choice between the settings root, the dialog's values and a batch job.
 * Loading resets every member, then reads the effect code and the shared output values; the three
 * panel values stay at their defaults, because each is fetched separately by its own stored-value
 * function. Storing writes a panel's value only when its shown flag is set, so a default the user
 * never saw does not replace what is in the settings.
 */
#include "dialogs/models/EffectsOptions.h"

#include "engine/BatchJob.h"
#include "settings/CMyRegistry.h"
#include "settings/DefaultOutputFolder.h"

namespace dialogs {

using namespace settings::strings;

namespace {

// A value read from the settings root, or `fallback` when the root or the
// value is missing.
template <class T> T storedOr(StringId name, T fallback) {
    settings::CMyRegistry reg;
    // Starting from the fallback covers both failures at once: a root that does not open and a
    // value that is absent each leave it as it is.
    T value = fallback;
    if (reg.openForReading())
        reg.readNumber(name, value);
    return value;
}

} // namespace

bool EffectsOptions::load() {
    *this = EffectsOptions();
    settings::CMyRegistry reg;
    if (!reg.openForReading()) {
        output.customFolder = settings::GetDefaultOutputFolder();
        output.addSuffix = 1;
        return false;
    }
    int code = engine::kEffectGrayscale;
    reg.readNumber(kValueEfectsOptions, code);
    // Going to a list index and back turns a code the list lacks into index 0, and so into
    // grayscale.
    effect = codeAt(listIndex(code));
    output.loadShared(reg);
    // The shared loader keeps any number, so a stored 80 arrives here, finds no radio (-1) and
    // becomes 75.
    if (OutputOptions::qualityLevelIndex(output.jpegQuality) < 0)
        output.jpegQuality = 75;
    return true;
}

bool EffectsOptions::store() const {
    settings::CMyRegistry reg;
    if (!reg.openForWriting())
        return false;
    reg.writeNumber(kValueEfectsOptions, effect);
    if (invertShown)
        reg.writeNumber(kValueEfectsInvert, channelMask);
    if (sepiaShown)
        reg.writeNumber(kValueEfectsSepia, mainColour);
    if (flipShown)
        reg.writeNumber(kValueFlipOption, flipOption);
    output.storeShared(reg);
    return true;
}

void EffectsOptions::applyTo(engine::BatchJob& job) const {
    job.effects = effectSettings();
    output.applyTo(job, false);
}

engine::EffectSettings EffectsOptions::effectSettings() const {
    engine::EffectSettings s;
    s.effect = effect;
    s.channelMask = channelMask;
    s.mainColour = mainColour;
    s.flipOption = flipOption;
    return s;
}

int EffectsOptions::listIndex(int code) {
    for (std::size_t i = 0; i < kEffectCodes.size(); ++i)
        if (kEffectCodes[i] == code)
            return static_cast<int>(i);
    return 0;
}

int EffectsOptions::codeAt(int index) {
    if (index < 0 || index >= static_cast<int>(kEffectCodes.size()))
        return engine::kEffectGrayscale;
    return kEffectCodes[static_cast<std::size_t>(index)];
}

int EffectsOptions::storedChannelMask() {
    // Masking drops higher bits: a stored 13 (binary 1101) gives 5.
    return storedOr<int>(kValueEfectsInvert, kDefaultChannelMask) & 7;
}

std::uint32_t EffectsOptions::storedMainColour() {
    return storedOr<std::uint32_t>(kValueEfectsSepia, kDefaultMainColour) & 0xFFFFFF;
}

int EffectsOptions::storedFlipOption() {
    return storedOr<int>(kValueFlipOption, kDefaultFlipOption) == engine::kFlipHorizontal
               ? engine::kFlipHorizontal
               : engine::kFlipVertical;
}

} // namespace dialogs
