#pragma once
// The summary shown after every batch: counts, the explanation of skipped
// writes, pictures left as they were or not reached, the destination folder
// button, the details of every picture not processed and the choice of a
// next operation.

#include "engine/BatchRunner.h"
#include "engine/BatchSummaryRules.h"

#include <QDialog>
#include <memory>

namespace platform {
class UserInterface;
}
namespace Ui {
class CInfo;
}

class CInfo : public QDialog {
    Q_OBJECT
public:
    /// Height the dialog gains at least when it shows the explanation of
    /// skips; more when the whole text needs more at the font in use.
    static constexpr int kErrorLogExtraHeight = 40;

    /// `ui` opens the destination folder; it must outlive the dialog.
    CInfo(const engine::BatchSummary& summary, platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CInfo() override;

    /// How the dialog ended (valid after exec()).
    engine::SummaryResult summaryResult() const { return result_; }
    /// The next operation chosen (valid when summaryResult() is NextOperation).
    engine::OperationKind nextOperation() const;
    int selectedIndex() const;

    // The buttons' actions, public so tests can press them without a mouse.
    void pressOk();
    void pressOpenFolder();
    void pressNextOperation();
    /// "Details": lists every picture not processed with its reason.
    void pressDetails();
    void reject() override; // Escape

private:
    void finishWith(engine::SummaryResult result);

    std::unique_ptr<Ui::CInfo> form_;
    engine::BatchSummary summary_;
    platform::UserInterface& ui_;
    engine::SummaryResult result_ = engine::SummaryResult::Closed;
};
