// palettes/drop_down_layout.cpp: where the list, its view-menu button and its
// size box stand in the pop-up window, and how many rows a grid needs.
#include "palettes/drop_down_list.h"

namespace {

// Everything right of and below a list rectangle follows from it.
DropDownLayout around_list(const OktRect& list, int16_t scroll_bar_width, int16_t size_box_left)
{
    DropDownLayout layout;
    layout.list = list;
    const int16_t gutter = int16_t(list.right + scroll_bar_width);
    layout.view_button = OktRect{list.top, int16_t(gutter + 2), int16_t(list.top + 11), int16_t(gutter + 13)};
    layout.size_box =
        OktRect{int16_t(list.bottom - 10), size_box_left, int16_t(list.bottom + 5), int16_t(gutter + 18)};
    layout.window_size = OktPoint{int16_t(list.bottom + 5), int16_t(layout.view_button.right + 5)};
    return layout;
}

} // namespace

DropDownLayout drop_down_layout(const ViewMetrics& metrics, int16_t scroll_bar_width, bool initial)
{
    const OktRect list{4, 4, int16_t(metrics.visible_rows * metrics.cell_height + 4),
                       int16_t(metrics.columns * metrics.cell_width + 4)};
    const int16_t size_box_left = int16_t(list.right + scroll_bar_width + (initial ? 2 : 3));
    return around_list(list, scroll_bar_width, size_box_left);
}

DropDownLayout drop_down_layout_for_list(const OktRect& list, int16_t scroll_bar_width)
{
    return around_list(list, scroll_bar_width, int16_t(list.right + scroll_bar_width + 3));
}

int16_t grid_data_rows(int16_t cell_count, int16_t columns, int16_t visible_rows)
{
    if (columns <= 0)
        return visible_rows;
    const int16_t rows = int16_t((cell_count + columns - 1) / columns);
    return rows > visible_rows ? rows : visible_rows;
}
