// script/script_list_click.cpp: clicks in the list: selection, opening and
// closing rows, double-click editing and the context menu.
#include "script/script_list.h"

#include <cstdlib>

#include "palettes/context_menu.h"
#include "palettes/palette_obj.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/script_list_edit.h"
#include "script/script_list_internal.h"

namespace {

// Double clicks land within this many pixels of the first click.
constexpr int16_t kDoubleClickSlop = 3;

// The rows the click selects, given the selected rows' indices and the
// clicked one; `extends` is set for a shift-click on an existing selection.
std::vector<size_t> rows_to_select(const std::vector<ParamDescriptor>& rows,
                                   const std::vector<size_t>& selected, size_t clicked, bool shift)
{
    // Needs the selected indices in ascending order, since front and back are taken as the ends of
    // the selection.
    if (shift && !selected.empty()) {
        const size_t first = selected.front(), last = selected.back();
        // A click directly below or above the selection adds just that row.
        if (clicked == last + 1 || clicked + 1 == first)
            return {clicked};
        std::vector<size_t> range;
        // The range runs between the first selected row and the clicked one. With rows 2 to 4
        // selected, a click on 7 spans 2 to 7 and yields 5, 6 and 7, provided they are token rows.
        // Parameter rows and rows already selected are left out, so the result can be empty.
        const size_t lo = std::min(first, clicked), hi = std::max(first, clicked);
        for (size_t i = lo; i <= hi; ++i)
            if (is_token_row(rows[i]) && !row_selected(rows[i]))
                range.push_back(i);
        return range;
    }
    return {clicked};
}

std::vector<ParamDescriptor> rows_at(const std::vector<ParamDescriptor>& rows, const std::vector<size_t>& at)
{
    std::vector<ParamDescriptor> picked;
    for (size_t i : at)
        picked.push_back(rows[i]);
    return picked;
}

bool in_triangle(const ParamDescriptor& d, int16_t h, const OktRect& list)
{
    // The triangle fills the last indent step before the row's depth. With the list's left at 10
    // and a depth of 2, right is 42 and the hit range is 26 to 41.
    const int32_t right = list.left + d.depth * kScriptListIndent;
    return is_token_row(d) && h >= right - kScriptListIndent && h < right;
}

bool is_double_click(const ScriptListState& list, const OktEventRecord& event, int32_t row)
{
    // The same row must be hit again within the system's double-click time, at most 2 pixels away
    // in each direction. A remembered row of -1 matches no real row.
    return list.click_row == row && event.when - list.click_time < OktGetDblTime() &&
           std::abs(event.where.h - list.click_where.h) < kDoubleClickSlop &&
           std::abs(event.where.v - list.click_where.v) < kDoubleClickSlop;
}

void remember_click(const OktEventRecord& event, int32_t row)
{
    ScriptListState& list = script_list_state();
    list.click_time = event.when;
    list.click_where = event.where;
    list.click_row = row;
}

} // namespace

bool script_list_click_row(const OktRect& list, OktPoint local, const OktEventRecord& event)
{
    ScriptListState& state = script_list_state();
    std::vector<ParamDescriptor> rows;
    // With no script shown, or rows that cannot be collected, the click is used up without effect.
    if (state.shown < 0 || !collect_script_rows(&rows))
        return true;
    // With the top at 100 and first_row 3, a click at 145 gives 45 / 20 = 2, plus 3 is row 5.
    // Points above the top are tested separately because integer division would round a small
    // negative offset to 0 and hit the first visible row.
    const int32_t row =
        local.v < list.top ? -1 : (local.v - list.top) / kScriptListRowHeight + state.first_row;
    // A click outside the rows clears the selection, and remembering -1 keeps it from starting a
    // double click.
    if (row < 0 || row >= int32_t(rows.size())) {
        script_list_deselect_rows();
        script_list_redraw(true);
        remember_click(event, -1);
        return true;
    }
    const ParamDescriptor clicked = rows[size_t(row)];
    const bool triangle = in_triangle(clicked, local.h, list);
    if (triangle)
        toggle_row_opened(clicked);
    // Collected in ascending order, as rows_to_select needs.
    std::vector<size_t> selected;
    for (size_t i = 0; i < rows.size(); ++i)
        if (is_token_row(rows[i]) && row_selected(rows[i]))
            selected.push_back(i);
    const bool shift = (event.modifiers & kOktShiftKey) != 0;
    const bool extends = shift && !selected.empty();
    // A shift-click only adds rows. A plain click leaves its row alone selected, and writes
    // nothing when that is already so.
    if (extends) {
        write_row_selection(rows_at(rows, rows_to_select(rows, selected, size_t(row), true)), true);
    } else if (!(selected.size() == 1 && selected.front() == size_t(row))) {
        // The old selection is cleared first; the other way round, a clicked row that was among
        // several selected ones would end up unselected.
        write_row_selection(rows_at(rows, selected), false);
        write_row_selection({clicked}, true);
    }
    script_list_redraw(true);
    // A shift-click does not open the editor itself, but it is remembered, so a quick plain click
    // on the same row can complete a double click.
    if (extends) {
        remember_click(event, row);
        return true;
    }
    // Must be decided before remember_click replaces the earlier click, or this click would be
    // compared with itself.
    const bool twice = is_double_click(state, event, row);
    remember_click(event, row);
    // Only parameter rows are edited by a double click; on a token row the second click just
    // selects.
    if (twice && !triangle && !is_token_row(clicked)) {
        remember_click(event, -1); // a third click starts over
        if (edit_parameter_row(rows, size_t(row), edit_parameter_in_dialog))
            script_list_redraw(true);
    }
    return true;
}

bool script_list_click(palette_obj* object, const OktEventRecord& event)
{
    if (script_list_state().shown < 0)
        return true;
    OktWindowRecord* window = object->OwnerWindow();
    if (window == nullptr)
        return true;
    // Tested before the row handling, so a context click leaves the selection and the remembered
    // click as they are here.
    if (is_context_click(event.modifiers)) {
        std::unique_ptr<ListPaletteMenuHolder> holder = new_script_list_context_menu();
        show_list_palette_context_menu_at(holder.get(), window, OktGlobalToLocalIn(window, event.where),
                                          event.when, event.modifiers, kScriptListMenuKind);
        return true;
    }
    // The event's point is global; it is turned into the window's coordinates to be compared with
    // the object's bounds.
    return script_list_click_row(object->bounds, OktGlobalToLocalIn(window, event.where), event);
}
