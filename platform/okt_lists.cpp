/*
 * Keeps a list's grid of cells and the part of it on show. Cell bytes and selected flags lie in
 * two parallel row-major arrays whose size must match dataBounds, so adding or deleting rows and
 * columns rebuilds both in reshape. Any move or new size of the view ends in fit_visible, which
 * clamps the first cell shown, works out the visible range and syncs the scroll bars. OktLNew
 * fills the fields in an order that the later steps need: view, bounds and window, then cells,
 * cell size, bars and visible range.
 */
#include "platform/okt_lists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists_internal.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"

namespace {

std::map<int16_t, OktListDefProc>& list_definitions()
{
    static std::map<int16_t, OktListDefProc> defs;
    return defs;
}

// Flags waiting for the next OktLNew, which takes them and sets them back to 0.
uint8_t& next_flags()
{
    static uint8_t flags = 0;
    return flags;
}

// Rows (or columns) that fit in `extent` pixels of `size`-pixel cells,
// counting a cell cut by the edge.
int16_t cells_in(int32_t extent, int32_t size)
{
    // Rounds up, so a 100-pixel extent of 16-pixel cells gives (100 + 15) / 16 = 7: six whole
    // cells and one cut. A size of 0 or less gives 0 instead of a division by zero.
    return int16_t(size > 0 ? std::max(0, (extent + size - 1) / size) : 0);
}

// The cell size a list gets for 0: the window font's line height, and the
// view shared by the columns.
OktPoint default_cell_size(const OktList& l, OktPoint size)
{
    // Font metrics come from the current port, so the list's window is made current while they are
    // read. The port field must therefore be set before this is called.
    if (size.v <= 0) {
        okt_list::PortScope scope(l);
        OktFontInfo info;
        OktGetFontInfo(&info);
        size.v = int16_t(std::max(1, info.ascent + info.descent + info.leading));
    }
    // A 200-pixel view with 3 columns gives 66 pixels each. No columns counts as one, and the
    // width never falls below 1, so later divisions by it hold.
    if (size.h <= 0)
        size.h = int16_t(std::max(1, (l.rView.right - l.rView.left) / std::max<int>(1, okt_list::cols(l))));
    return size;
}

// Inserts `count` rows (or columns) before `at` in the row-major cell
// arrays, or removes -count of them from `at` with a negative count.
void reshape(OktList& l, bool by_row, int16_t at, int32_t count)
{
    const int32_t nrows = okt_list::rows(l), ncols = okt_list::cols(l);
    const int32_t new_cols = by_row ? ncols : ncols + count;
    const int32_t new_rows = by_row ? nrows + count : nrows;
    // Bounds need not start at 0, while the arrays do: with rows 5 to 9, inserting at row 7 means
    // array row 2.
    const int32_t rel = at - (by_row ? l.dataBounds.top : l.dataBounds.left);
    std::vector<std::vector<uint8_t>> cells(size_t(new_rows) * size_t(new_cols));
    std::vector<uint8_t> selected(cells.size(), 0);
    for (int32_t r = 0; r < nrows; ++r) {
        for (int32_t c = 0; c < ncols; ++c) {
            const int32_t pos = by_row ? r : c;
            // With rel 3 and count -2, positions 3 and 4 are dropped, and position 5 moves to 3
            // below.
            if (count < 0 && pos >= rel && pos < rel - count)
                continue; // removed
            // With rel 3 and count 2, position 3 moves to 5. Slots 3 and 4 are never written, so
            // they stay empty and unselected.
            const int32_t moved = pos >= rel ? pos + count : pos;
            const size_t from = size_t(r) * size_t(ncols) + size_t(c);
            const size_t to = by_row ? size_t(moved) * size_t(new_cols) + size_t(c)
                                     : size_t(r) * size_t(new_cols) + size_t(moved);
            // The byte vectors are moved, not copied, since the old array is replaced right after
            // the loop.
            cells[to] = std::move(l.cells[from]);
            selected[to] = l.selected[from];
        }
    }
    l.cells = std::move(cells);
    l.selected = std::move(selected);
    (by_row ? l.dataBounds.bottom : l.dataBounds.right) += int16_t(count);
    // Comes after the arrays and the bounds agree again, because it clamps the view to the new
    // bounds; the drawing then uses the fitted view.
    okt_list::fit_visible(l);
    okt_list::draw_cells(l, nullptr);
}

int16_t add(OktList& l, bool by_row, int16_t count, int16_t at)
{
    const int16_t first = by_row ? l.dataBounds.top : l.dataBounds.left;
    const int16_t end = by_row ? l.dataBounds.bottom : l.dataBounds.right;
    // A position past the end becomes the end, so the new rows or columns are appended.
    at = std::clamp(at, first, end);
    // Bounds are 16-bit, so the new end is checked in 32 bits. A count that is not positive, or
    // that would pass 32767, inserts nothing.
    if (count > 0 && int32_t(end) + count <= INT16_MAX)
        reshape(l, by_row, at, count);
    return at;
}

void del(OktList& l, bool by_row, int16_t count, int16_t at)
{
    const int16_t first = by_row ? l.dataBounds.top : l.dataBounds.left;
    const int16_t end = by_row ? l.dataBounds.bottom : l.dataBounds.right;
    if (count == 0) {
        at = first;
        count = int16_t(end - first);
    }
    at = std::clamp(at, first, end);
    // Cut to what is left: with bounds 0 to 10, deleting 5 from 8 removes only 2. A negative count
    // stays negative and is ignored below.
    count = int16_t(std::min<int32_t>(count, end - at));
    if (count > 0)
        reshape(l, by_row, at, -count);
}

} // namespace

void OktSetListDefProc(int16_t id, OktListDefProc proc)
{
    if (id == 0)
        return; // the layer's own
    if (proc)
        list_definitions()[id] = proc;
    else
        list_definitions().erase(id);
}

void OktSetNextListFlags(uint8_t options)
{
    next_flags() = options;
}

OktListDefProc okt_list::find_def(int16_t id)
{
    if (id == 0)
        return nullptr; // okt_lists_draw.cpp answers for the layer's own
    const auto found = list_definitions().find(id);
    return found == list_definitions().end() ? nullptr : found->second;
}

OktList* OktLNew(const OktRect* rView, const OktRect* dataBounds, OktPoint cellSize, int16_t listDefID,
                 OktWindowRecord* window, bool drawIt, bool hasGrow, bool scrollHoriz, bool scrollVert)
{
    // Taken before any check, so a call that fails uses up the flags too.
    const uint8_t flags = std::exchange(next_flags(), uint8_t(0));
    if (!window || dataBounds->bottom < dataBounds->top || dataBounds->right < dataBounds->left)
        return nullptr;
    if (listDefID != 0 && !okt_list::find_def(listDefID))
        return nullptr;
    auto* l = new (std::nothrow) OktList;
    if (!l)
        return nullptr;
    l->rView = *rView;
    l->port = window;
    l->dataBounds = *dataBounds;
    l->listDefID = listDefID;
    // The list holds the procedure found now; for id 0 it is null.
    l->listDefProc = okt_list::find_def(listDefID);
    l->selFlags = flags;
    l->listFlags = uint8_t((scrollVert ? kOktLDoVAutoscroll : 0) | (scrollHoriz ? kOktLDoHAutoscroll : 0));
    l->hasGrow = hasGrow;
    // Drawing stays off until the list is complete and its definition has had the init message;
    // only then does the caller's choice apply.
    l->drawing = false;
    const size_t n = size_t(okt_list::rows(*l)) * size_t(okt_list::cols(*l));
    l->cells.resize(n);
    l->selected.assign(n, 0);
    // Needs the window, view and bounds set above, from which a missing height or width is
    // derived.
    l->cellSize = default_cell_size(*l, cellSize);
    if (!okt_list::make_bars(*l, scrollHoriz, scrollVert)) {
        // The definition has not had its init message yet, so the list is freed without a close
        // message.
        okt_list::dispose_bars(*l);
        delete l;
        return nullptr;
    }
    okt_list::fit_visible(*l);
    okt_list::call_def(*l, kOktListInitMsg, OktCell{0, 0});
    l->drawing = drawIt;
    return l;
}

void OktLDispose(OktList* list)
{
    if (!list)
        return;
    // Sent first, while the cells and scroll bars still exist for the definition to use.
    okt_list::call_def(*list, kOktListCloseMsg, OktCell{0, 0});
    okt_list::dispose_bars(*list);
    delete list;
}

int16_t OktLAddRow(int16_t count, int16_t rowNum, OktList* list)
{
    return add(*list, true, count, rowNum);
}

int16_t OktLAddColumn(int16_t count, int16_t colNum, OktList* list)
{
    return add(*list, false, count, colNum);
}

void OktLDelRow(int16_t count, int16_t rowNum, OktList* list)
{
    del(*list, true, count, rowNum);
}

void OktLDelColumn(int16_t count, int16_t colNum, OktList* list)
{
    del(*list, false, count, colNum);
}

void OktLSetCell(const void* data, int16_t length, OktCell cell, OktList* list)
{
    if (!okt_list::in_data(*list, cell))
        return;
    std::vector<uint8_t>& bytes = list->cells[okt_list::index_of(*list, cell)];
    const auto* p = static_cast<const uint8_t*>(data);
    // A negative length counts as 0, which makes an empty range and so empties the cell.
    bytes.assign(p, p + std::max<int16_t>(length, 0));
    okt_list::draw_cell(*list, cell);
}

void OktLGetCell(void* data, int16_t* length, OktCell cell, OktList* list)
{
    if (!okt_list::in_data(*list, cell)) {
        *length = 0;
        return;
    }
    const std::vector<uint8_t>& bytes = list->cells[okt_list::index_of(*list, cell)];
    // *length comes in as the room in the caller's buffer, and a negative one counts as 0. Longer
    // data is cut to fit.
    const size_t n = std::min(bytes.size(), size_t(std::max<int16_t>(*length, 0)));
    if (n > 0)
        std::memcpy(data, bytes.data(), n);
    *length = int16_t(n);
}

void OktLSetSelect(bool select, OktCell cell, OktList* list)
{
    okt_list::set_selected(*list, cell, select);
}

bool OktLGetSelect(bool next, OktCell* cell, OktList* list)
{
    if (!next)
        return okt_list::is_selected(*list, *cell);
    if (!okt_list::in_data(*list, *cell))
        return false;
    // The search includes *cell itself, so a caller walking through the selection must step past
    // each hit first, for example with OktLNextCell.
    for (size_t i = okt_list::index_of(*list, *cell); i < list->selected.size(); ++i) {
        if (list->selected[i]) {
            // Turns the index back into a cell: with 3 columns and bounds from 0, index 7 is row
            // 2, column 1. An entry exists only when there are columns, so the divisor is not 0.
            const auto ncols = size_t(okt_list::cols(*list));
            *cell = OktCell{int16_t(list->dataBounds.top + int32_t(i / ncols)),
                            int16_t(list->dataBounds.left + int32_t(i % ncols))};
            return true;
        }
    }
    return false;
}

OktCell OktLLastClick(const OktList* list)
{
    return list->lastClick;
}

void OktLScroll(int16_t dRows, int16_t dCols, OktList* list)
{
    // Added in 32 bits, so a large step cannot wrap before scroll_to clamps it.
    okt_list::scroll_to(*list, int32_t(list->visible.top) + dRows, int32_t(list->visible.left) + dCols);
}

void OktLAutoScroll(OktList* list)
{
    OktCell first{list->dataBounds.top, list->dataBounds.left};
    if (!OktLGetSelect(true, &first, list))
        return;
    const OktRect r = okt_list::cell_rect(*list, first);
    const OktRect& v = list->rView;
    // A cell cut by any edge of the view counts as out of view and causes a scroll.
    if (r.top >= v.top && r.bottom <= v.bottom && r.left >= v.left && r.right <= v.right)
        return;
    okt_list::scroll_to(*list, first.v, first.h);
}

void OktLUpdate(const OktRegion* rgn, OktList* list)
{
    okt_list::draw_cells(*list, rgn);
    if (list->drawing)
        okt_list::draw_bars(*list, rgn);
}

void OktLDraw(OktCell cell, OktList* list)
{
    okt_list::draw_cell(*list, cell);
}

void OktLSetDrawingMode(bool on, OktList* list)
{
    list->drawing = on;
}

void OktLActivate(bool on, OktList* list)
{
    if (list->lActive == on)
        return;
    list->lActive = on;
    okt_list::activate_bars(*list, on);
    okt_list::draw_cells(*list, nullptr);
}

void OktLSize(int16_t width, int16_t height, OktList* list)
{
    // Negative sizes count as 0. The cell size is left alone, even if it was derived from the old
    // view; OktLCellSize derives it again.
    list->rView.right = int16_t(list->rView.left + std::max<int16_t>(width, 0));
    list->rView.bottom = int16_t(list->rView.top + std::max<int16_t>(height, 0));
    okt_list::place_bars(*list);
    okt_list::fit_visible(*list);
}

void OktLCellSize(OktPoint cellSize, OktList* list)
{
    list->cellSize = default_cell_size(*list, cellSize);
    okt_list::fit_visible(*list);
}

void OktLRect(OktRect* r, OktCell cell, const OktList* list)
{
    *r = okt_list::in_data(*list, cell) ? okt_list::cell_rect(*list, cell) : OktRect{};
}

bool OktLNextCell(bool hNext, bool vNext, OktCell* cell, const OktList* list)
{
    // Steps a copy, so *cell is unchanged when the answer is false.
    OktCell c = *cell;
    if (hNext) {
        // With columns 0 to 2, stepping from row 1, column 2 reaches column 3, past the end; with
        // vNext it goes on to row 2, column 0.
        if (++c.h >= list->dataBounds.right) {
            if (!vNext)
                return false;
            c.h = list->dataBounds.left;
            ++c.v;
        }
    } else if (vNext) {
        ++c.v;
    } else {
        return false;
    }
    if (c.v >= list->dataBounds.bottom)
        return false;
    *cell = c;
    return true;
}

void okt_list::fit_visible(OktList& l)
{
    const OktRect& v = l.rView;
    // std::clamp needs its low bound no greater than its high one; max_first_row and max_first_col
    // ensure this by never answering less than the bounds' start.
    const int16_t first_row = std::clamp<int16_t>(l.visible.top, l.dataBounds.top, max_first_row(l));
    const int16_t first_col = std::clamp<int16_t>(l.visible.left, l.dataBounds.left, max_first_col(l));
    // The range comes from the view's size alone, so its end can lie past the data: a 7-row view
    // of 3 rows still spans 7.
    l.visible = OktRect{first_row, first_col, int16_t(first_row + cells_in(v.bottom - v.top, l.cellSize.v)),
                        int16_t(first_col + cells_in(v.right - v.left, l.cellSize.h))};
    sync_bars(l);
}

int16_t okt_list::max_first_row(const OktList& l)
{
    // Counts whole cells only, unlike cells_in, so the last row can be shown uncut. For 20 rows
    // from 0, 16 pixels high in a 100-pixel view, 6 fit and the last first row is 14. A view lower
    // than one cell counts as one row.
    const int32_t whole = l.cellSize.v > 0 ? (l.rView.bottom - l.rView.top) / l.cellSize.v : 0;
    return int16_t(std::max<int32_t>(l.dataBounds.top, l.dataBounds.bottom - std::max(whole, 1)));
}

int16_t okt_list::max_first_col(const OktList& l)
{
    const int32_t whole = l.cellSize.h > 0 ? (l.rView.right - l.rView.left) / l.cellSize.h : 0;
    return int16_t(std::max<int32_t>(l.dataBounds.left, l.dataBounds.right - std::max(whole, 1)));
}

void okt_list::scroll_to(OktList& l, int32_t row, int32_t col)
{
    const OktRect before = l.visible;
    l.visible.top = int16_t(std::clamp<int32_t>(row, l.dataBounds.top, max_first_row(l)));
    l.visible.left = int16_t(std::clamp<int32_t>(col, l.dataBounds.left, max_first_col(l)));
    // Recomputes the bottom and right to match the new first cell, and syncs the scroll bars.
    fit_visible(l);
    // A scroll already stopped at the end of the data changes nothing and so draws nothing.
    if (l.visible != before)
        draw_cells(l, nullptr);
}

OktRect okt_list::cell_rect(const OktList& l, OktCell c)
{
    // Cells scrolled off get rectangles outside the view: with the view's top at 10, 16-pixel rows
    // and row 5 shown first, row 3 starts at 10 - 32 = -22. The 32-bit result is then clamped to
    // the 16-bit range, so far cells do not wrap back into view.
    const int32_t top = l.rView.top + int32_t(c.v - l.visible.top) * l.cellSize.v;
    const int32_t left = l.rView.left + int32_t(c.h - l.visible.left) * l.cellSize.h;
    auto clamp16 = [](int32_t x) { return int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)); };
    return OktRect{clamp16(top), clamp16(left), clamp16(top + l.cellSize.v), clamp16(left + l.cellSize.h)};
}

OktCell okt_list::cell_at(const OktList& l, OktPoint pt)
{
    constexpr OktCell kNone{-1, -1};
    // Being inside the view keeps the offsets below from going negative, and the size checks
    // prevent a division by zero.
    if (!OktPtInRect(pt, &l.rView) || l.cellSize.v <= 0 || l.cellSize.h <= 0)
        return kNone;
    const OktCell c{int16_t(l.visible.top + (pt.v - l.rView.top) / l.cellSize.v),
                    int16_t(l.visible.left + (pt.h - l.rView.left) / l.cellSize.h)};
    // The view can reach past the last row or column, so a point in it may still be on no cell.
    return in_data(l, c) ? c : kNone;
}

void okt_list::set_selected(OktList& l, OktCell c, bool on)
{
    if (!in_data(l, c))
        return;
    uint8_t& flag = l.selected[index_of(l, c)];
    // An unchanged flag stops here, so the definition is told only of real changes.
    if ((flag != 0) == on)
        return;
    flag = on ? 1 : 0;
    // An inactive list shows no highlight; the flag is still stored, and OktLActivate redraws the
    // cells when the list becomes active.
    if (l.lActive)
        call_def(l, kOktListHiliteMsg, c);
}
