#pragma once
// What the crop picture view asks the toolbar at each mouse event. The view
// and the toolbar know only this interface, not each other; the crop window
// wires them together.

namespace dialogs {

/// The crop styles, numbered as they are stored.
enum class CropStyle { Free = 1, KeepAspect = 2, FixedSize = 3 };

/// The toolbar values the view reads at each mouse event.
class CropToolbarQuery {
public:
    virtual ~CropToolbarQuery() = default;
    virtual CropStyle cropStyle() const = 0;
    /// Width divided by height for "Keep aspect".
    virtual double aspectRatio() const = 0;
    /// The W and H boxes in picture pixels, for "Fixed size".
    virtual int fixedWidth() const = 0;
    virtual int fixedHeight() const = 0;
};

} // namespace dialogs
