#pragma once
// The circle game's rules that need no engine: how many cells a task lights and which.
#include <functional>
#include <vector>

#include "numbers/numbers_rules.h"

namespace circle {

using numbers::CountRange;
using numbers::DrawInt;

CountRange lit_count_range(int step);
int lit_count(int step, const DrawInt& draw);

// An index in [0, lit.size()) whose cell is not lit yet; -1 when every cell is lit.
int pick_unlit(const std::vector<bool>& lit, const DrawInt& draw);

}  // namespace circle
