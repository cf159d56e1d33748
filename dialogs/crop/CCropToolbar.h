#pragma once
// The crop toolbar below the picture: the crop style, the aspect list with
// its X and Y boxes, the W and H boxes, "Crop", "Cancel" and the button that
// shows or hides the output options. It answers the picture view's
// questions about the style, the ratio and the fixed size.

#include "dialogs/crop/CropViewModel.h"
#include "dialogs/models/CropOptions.h"

#include <QWidget>
#include <memory>

namespace platform {
class UserInterface;
}
namespace Ui {
class CCropToolbar;
}

class CCropToolbar : public QWidget, public dialogs::CropToolbarQuery {
    Q_OBJECT
public:
    /// Control numbers of the boxes, which pick the number box rules.
    static constexpr int kAspectXId = 426;
    static constexpr int kAspectYId = 216;
    static constexpr int kWidthId = 422;
    static constexpr int kHeightId = 423;

    /// Shows `options` (already read from the settings); the toolbar keeps
    /// them up to date. `options` and `ui` must outlive the toolbar.
    CCropToolbar(dialogs::CropOptions& options, platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CCropToolbar() override;

    dialogs::CropStyle cropStyle() const override;
    double aspectRatio() const override { return ratio_; }
    int fixedWidth() const override;
    int fixedHeight() const override;

    /// The picture's size in picture pixels, for limiting the fixed size.
    void setPictureSize(int width, int height);
    /// Shows a selection's size in the W and H boxes.
    void showSize(dialogs::CropSize size);
    /// "Crop" is usable only while there is a selection to crop.
    void setCropEnabled(bool enabled);

    /// Picks a style as its radio does: stores it, sets the enabled states
    /// and asks for the selection to be cleared.
    void chooseStyle(dialogs::CropStyle style);
    /// Picks an aspect list entry as the list does.
    void chooseAspect(int index);
    /// "<< Less options" / ">> More options".
    void toggleOptions();

    /// "Crop", first step: reads W and H (four digits each) and, for
    /// "Custom aspect", X and Y (three digits each) into the options.
    void readForCrop();
    /// "Crop", after storing: a fixed size larger than the picture is
    /// limited to it.
    void limitFixedSizeToPicture();

signals:
    /// The style changed; the view clears its selection.
    void styleChanged();
    /// The ratio changed; the view repaints.
    void aspectChanged();
    void cropPressed();
    void cancelPressed();
    /// The output options are to be shown (true) or hidden.
    void optionsToggled(bool shown);

private:
    void showOptions();
    /// The aspect entry's numbers in the boxes and its ratio, turned
    /// upright for "Portrait".
    void showAspect();
    void showAspectNumbers(int x, int y);
    void choosePortrait(bool portrait);
    /// The custom X and Y from the boxes, as for landscape.
    void readCustomNumbers();
    void updateEnabledStates();
    void updateOptionsButton();
    void customNumbersEdited();

    std::unique_ptr<Ui::CCropToolbar> form_;
    dialogs::CropOptions& options_;
    double ratio_ = 1.5;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    bool cropEnabled_ = false;
};
