#include "controllers/node_scroll.h"

#include <algorithm>

namespace ravo {

std::optional<double> selectedRowOffset(int position, int count, double viewportHeight)
{
    const double halfView = viewportHeight / nodeRowHeight / 2; // rows that fit above the middle
    if (position <= halfView || count <= 2 * halfView)
        return std::nullopt;
    // Rows after the selected one that fall short of filling the lower half.
    const double shortfall = halfView - (count - position);
    const double offset =
        (position - halfView) * nodeRowHeight - nodeListHeaderHeight - (shortfall > 0 ? shortfall * nodeRowHeight : 0);
    return std::max(0.0, offset);
}

} // namespace ravo
