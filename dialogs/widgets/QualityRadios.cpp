/*
 * Translates between a quality number and the checked radio by position: the radio at index i
 * stands for kQualityLevels[i].
 */
#include "dialogs/widgets/QualityRadios.h"

#include "dialogs/models/OutputOptions.h"

namespace dialogs {

void QualityRadios::show(int quality) const {
    const int index = OutputOptions::qualityLevelIndex(quality);
    // A negative index marks a number that is no level; the current selection then stays.
    if (index >= 0)
        radios_[static_cast<std::size_t>(index)]->setChecked(true);
}

void QualityRadios::read(int& quality) const {
    for (std::size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i]->isChecked())
            quality = kQualityLevels[i];
}

void QualityRadios::setEnabled(bool enabled) const {
    for (QRadioButton* radio : radios_)
        radio->setEnabled(enabled);
}

} // namespace dialogs
