#pragma once
// The arrows of a spin bar: a horizontal bar has left and right, a
// vertical one up and down.

namespace dialogs {

enum class SpinArrow { Left, Right, Up, Down };

} // namespace dialogs
