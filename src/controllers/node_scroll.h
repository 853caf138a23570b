#pragma once
// Where the nodes list starts so that the selected node stands in the middle of the
// view, except near either end of the list.
#include <optional>

namespace ravo {

inline constexpr double nodeRowHeight = 97;
// The list's own header above the first row.
inline constexpr double nodeListHeaderHeight = 56;

// position: 1-based place of the selected node in its tab; count: nodes in that tab.
// None when the list should stay at its top.
std::optional<double> selectedRowOffset(int position, int count, double viewportHeight);

} // namespace ravo
