#pragma once
// Every picture target decodes under this budget, as the batch decodes under
// its own: what the readers allocate for a picture's declared size is then
// bounded by design, and the cap scripts/fuzz puts on any one allocation
// (256 MiB) catches what a library allocates outside the budget.

#include "imaging/MemoryBudget.h"

#include <cstdint>

namespace fuzz {

inline constexpr std::uint64_t kPictureBudgetBytes = 128ull << 20;

} // namespace fuzz
