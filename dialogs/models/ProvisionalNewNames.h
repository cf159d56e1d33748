#pragma once
// Stand-in for the rename engine's name builder until it joins the build;
// same rules, so the dialog can be built and tried against it.

#include <string>
#include <string_view>
#include <vector>

namespace dialogs::provisional {

/// Fills `names` with one new name per picture; true when the set is accepted.
bool buildNewNames(const std::vector<std::string>& pictures, std::string_view mask, int caseControl,
                   int digits, int start, int step, std::vector<std::string>& names);

} // namespace dialogs::provisional
