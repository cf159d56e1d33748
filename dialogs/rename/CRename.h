#pragma once
// The Rename dialog: the user composes a mask from text and tokens, picks
// the case and the counter format, and sees every picture's old and new
// name, recomputed after each change. "Rename" is enabled only while the
// names form an accepted set, and only after the user changed something;
// OK stores the options and hands over the names last shown.

#include "dialogs/models/RenameOptions.h"
#include "engine/BuildNewNames.h"

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QRadioButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class CRename;
}

class CRename : public QDialog {
    Q_OBJECT
public:
    /// Control numbers of the counter boxes, which pick the number box rules they follow.
    static constexpr int kStartId = 249;
    static constexpr int kStepId = 341;

    /// Shows `pictures` (full paths, kept in this order) under the stored
    /// counter options. `ui` beeps for the number boxes; it must outlive the dialog.
    CRename(platform::UserInterface& ui, const std::vector<std::string>& pictures, QWidget* parent = nullptr);
    ~CRename() override;

    /// The options; after OK the ones that were stored.
    const dialogs::RenameOptions& options() const { return options_; }
    /// The new names of the last recomputation, one per picture in list order.
    const std::vector<std::string>& newNames() const { return newNames_; }
    /// True while "Rename" may be pressed: the user changed something and
    /// the names shown form an accepted set.
    bool canConfirm() const;

    /// "Rename": stores the options and closes with OK, handing over the
    /// names last shown (not computed again). Does nothing while the names
    /// cannot be confirmed.
    void accept() override;

private:
    std::array<QRadioButton*, 4> caseRadios() const;
    int checkedCase() const;
    void appendToken(std::string_view token);
    void recompute();

    std::unique_ptr<Ui::CRename> form_;
    platform::UserInterface& ui_;
    std::vector<std::string> pictures_;
    std::vector<std::string> newNames_;
    /// What the photos say of themselves, read once when first needed.
    engine::RenameCaptures captures_;
    bool capturesRead_ = false;
    dialogs::RenameOptions options_;
    bool ready_ = false;
    QPushButton* renameButton_ = nullptr;
};
