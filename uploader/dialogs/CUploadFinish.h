#pragma once
// Says that every picture arrived; "Go to Flickr" asks for their page.

#include "uploader/FlowUi.h"
#include "uploader/dialogs/UploaderDialog.h"

#include <memory>

namespace Ui {
class CUploadFinish;
}

class CUploadFinish : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    explicit CUploadFinish(QWidget* parent = nullptr);
    ~CUploadFinish() override;

    /// GoToFlickr when that button closed the dialog, else Ok.
    tessaport::ClosingChoice Choice() const { return choice_; }

private:
    std::unique_ptr<Ui::CUploadFinish> form_;
    tessaport::ClosingChoice choice_ = tessaport::ClosingChoice::Ok;
};
