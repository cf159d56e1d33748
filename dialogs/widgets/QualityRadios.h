#pragma once
// The "Low", "Medium", "High" and "Best" radios of a dialog's JPEG quality
// group, standing for the qualities of kQualityLevels.

#include <QRadioButton>
#include <array>

namespace dialogs {

class QualityRadios {
public:
    /// The four radios of a form, in the order of kQualityLevels.
    QualityRadios(QRadioButton* low, QRadioButton* medium, QRadioButton* high, QRadioButton* best)
        : radios_{low, medium, high, best} {}

    /// Selects the radio of `quality`; another number selects none.
    void show(int quality) const;
    /// The quality of the selected radio into `quality` (counted also while
    /// the radios are greyed); unchanged when none is selected.
    void read(int& quality) const;
    void setEnabled(bool enabled) const;
    bool enabled() const { return radios_[0]->isEnabled(); }

private:
    std::array<QRadioButton*, 4> radios_;
};

} // namespace dialogs
