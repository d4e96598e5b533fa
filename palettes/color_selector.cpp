// palettes/color_selector.cpp: a colour swatch that drops the current colour
// set down as a list or grid of colour cells.
#include "palettes/color_selector.h"

#include <algorithm>
#include <cstring>

#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "palettes/drop_down_internal.h"
#include "palettes/palette_content_port.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/label_drawing.h"

namespace {

// Gives 0 when there is no current set, so callers need no separate test for a missing one.
int32_t set_count()
{
    ColorSetEntries set;
    return current_color_set(&set) ? set.count : 0;
}

// Returns false and leaves `*color` untouched when the set has no entry at `index`; callers must
// test the result before using the colour.
bool entry_color(int32_t index, uint32_t* color)
{
    ColorSetEntry entry;
    if (!color_set_entry(color_set(), index, &entry))
        return false;
    *color = entry.rgb;
    return true;
}

// The entry's name as a counted string, cut to 255 characters.
void entry_name(int32_t index, CountedString& name)
{
    const char* text = color_set_entry_name(color_set(), index);
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    // The first byte holds the length, which is why the cut is at 255, and `name` needs room for
    // 256 bytes. No terminating zero is written.
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text, length);
}

} // namespace

CColorSelector::CColorSelector()
{
    // During construction this runs the InitMetrics of this class, even for a derived selector.
    // The metrics are set before the layout is computed, and the cell count stays 0 until
    // UpdateCells reads the colour set.
    InitMetrics();
    ComputeLayout();
    set_cell_count(0);
}

void CColorSelector::Idle(OktEventRecord* /*event*/) {}

void CColorSelector::InitMetrics()
{
    CDropDownListControl::InitMetrics();
    // The base call comes first, so these values replace whatever it set for the two view modes.
    set_metrics(kViewModeList, ViewMetrics{170, 21, 6, 1});
    set_metrics(kViewModeGrid, ViewMetrics{17, 17, 8, 10});
}

void CColorSelector::UpdateCells()
{
    const int32_t count = set_count();
    // The cell count is 16-bit, so the set's count is held to 0 through 32767 before the cast:
    // 40000 entries give 32767 cells, where a bare cast would turn negative.
    set_cell_count(int16_t(count < 0 ? 0 : count > 0x7FFF ? 0x7FFF : count));
}

void CColorSelector::SetColor(uint32_t new_color)
{
    color_ = new_color;
}

bool CColorSelector::TakeChosenColor()
{
    // The flag is cleared before the entry is looked up, so a choice that names no entry still
    // leaves the list marked as closed and `color_` as it was.
    set_list_shown(false);
    uint32_t chosen = 0;
    if (!entry_color(current_cell(), &chosen))
        return false;
    color_ = chosen;
    return true;
}

void CColorSelector::SyncSelection()
{
    (void)TakeChosenColor();
}

void CColorSelector::DrawCellContents(bool selected, const OktRect& rect, OktPoint cell)
{
    // Cells are numbered row by row. With ten columns, the cell at h 3, v 2 is entry 3 + 10 x 2 =
    // 23.
    const int32_t index = cell.h + int32_t(columns()) * cell.v;
    reset_port_colors();
    // The last row may have more cells than entries left; with 23 entries in ten columns, indexes
    // 23 to 29 are blanked here.
    if (index >= cell_count()) {
        OktEraseRect(&rect);
        return;
    }
    uint32_t swatch_color = 0;
    CountedString name{};
    if (!entry_color(index, &swatch_color))
        return;
    entry_name(index, name);
    OktEraseRect(&rect);
    // One pixel is added at the bottom and right, so the frame overlaps the first line of a
    // neighbour starting at that edge and the two share a line: a 17 by 17 cell is framed as 18 by
    // 18.
    const OktRect cell_rect{rect.top, rect.left, int16_t(rect.bottom + 1), int16_t(rect.right + 1)};
    paint_selector_rect(cell_rect, selected ? kSelectorHighlightColor : 0xFFFFFF);
    frame_selector_rect(cell_rect, kSelectorCellFrameColor);
    OktRect swatch = box_square(cell_rect);
    OktInsetRect(&swatch, 2, 2);
    paint_selector_rect(swatch, swatch_color);
    if (view_mode() == kViewModeList) {
        const OktRect text{cell_rect.top, int16_t(swatch.right + 3), cell_rect.bottom, cell_rect.right};
        draw_label_text_color(name, text, kSelectorLabelKind, kLabelAlignLeft,
                              selected ? kSelectorHighlightTextColor : 0x000000);
    }
    reset_port_colors();
}

bool CColorSelector::Click(OktWindowRecord* window, const OktRect& rect, OktPoint /*point*/,
                           uint32_t /*ticks*/, uint16_t /*modifiers*/)
{
    OktPoint top_left{rect.top, rect.left};
    OktPoint bottom_right{rect.bottom, rect.right};
    // The list is placed in global coordinates. Without a window there is nothing to convert from,
    // and the rectangle is passed on as it stands.
    if (window != nullptr) {
        top_left = local_to_global(window, top_left);
        bottom_right = local_to_global(window, bottom_right);
    }
    set_list_shown(true);
    // The cells are recounted at each click, before the list pops up, because the current colour
    // set may have changed since the last one.
    UpdateCells();
    PopUp(top_left, bottom_right);
    return true;
}

void CColorSelector::Draw(OktWindowRecord* window, const OktRect& rect)
{
    // The box is recorded even when there is no window to draw in.
    set_box(rect);
    if (window == nullptr)
        return;
    PalettePortScope scope(window);
    const OktRect square = box_square(rect);
    paint_selector_rect(square, color_);
    frame_selector_rect(square, kSelectorBoxFrameColor);
    draw_box_button(rect, list_shown());
    reset_port_colors();
}

bool CColorSelector::ItemNameAt(const OktRect& /*rect*/, OktPoint /*point*/, CountedString& name)
{
    name[0] = 0;
    return true;
}
