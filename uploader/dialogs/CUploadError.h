#pragma once
// Says that the upload stopped early and how many pictures arrived; "Go to
// Flickr" asks for their page.

#include "uploader/FlowUi.h"
#include "uploader/dialogs/UploaderDialog.h"

#include <cstddef>
#include <memory>

namespace Ui {
class CUploadError;
}

class CUploadError : public tessaport::UploaderDialog {
    Q_OBJECT
public:
    /// `received` photos of `listed` files arrived.
    CUploadError(std::size_t received, std::size_t listed, QWidget* parent = nullptr);
    ~CUploadError() override;

    /// GoToFlickr when that button closed the dialog, else Ok.
    tessaport::ClosingChoice Choice() const { return choice_; }

private:
    std::unique_ptr<Ui::CUploadError> form_;
    tessaport::ClosingChoice choice_ = tessaport::ClosingChoice::Ok;
};
