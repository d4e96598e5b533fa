// platform/okt_lists_internal.h: what the list calls share: cells and their
// geometry, selection, scrolling, drawing and the scroll bars.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_lists.h"
#include "platform/okt_regions.h"

struct OktPort;

namespace okt_list {

inline int16_t rows(const OktList& l)
{
    return int16_t(l.dataBounds.bottom - l.dataBounds.top);
}
inline int16_t cols(const OktList& l)
{
    return int16_t(l.dataBounds.right - l.dataBounds.left);
}
inline bool in_data(const OktList& l, OktCell c)
{
    return c.v >= l.dataBounds.top && c.v < l.dataBounds.bottom && c.h >= l.dataBounds.left &&
           c.h < l.dataBounds.right;
}
inline size_t index_of(const OktList& l, OktCell c)
{
    return size_t(c.v - l.dataBounds.top) * size_t(cols(l)) + size_t(c.h - l.dataBounds.left);
}
inline bool is_selected(const OktList& l, OktCell c)
{
    return in_data(l, c) && l.selected[index_of(l, c)] != 0;
}

// Makes the list's window current for the scope's life and restores the
// port that was current, and that window's clip and pen location.
class PortScope {
  public:
    explicit PortScope(const OktList& l);
    ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

    // Clips drawing to the window's clip as it was, the view, `r` and
    // (when given) `rgn`: false when nothing of it can show.
    bool clip_to(const OktList& l, const OktRect& r, const OktRegion* rgn = nullptr);

  private:
    OktPort* saved_port_ = nullptr;
    OktPort* port_ = nullptr;
    OktPoint pen_{};
    OktRegion clip_;
};

// The cell's rectangle in the window, wherever it is scrolled.
OktRect cell_rect(const OktList& l, OktCell c);
// The cell under a point of the view, or (-1, -1) on no cell of the data.
OktCell cell_at(const OktList& l, OktPoint pt);

// Selects or deselects one cell; the change shows at once while the list
// draws and is active.
void set_selected(OktList& l, OktCell c, bool on);

// Works out the visible cells from the view and the cell size, keeping the
// scroll inside the data, and sets the scroll bars to match.
void fit_visible(OktList& l);
// The first row and column the view may show at most.
int16_t max_first_row(const OktList& l);
int16_t max_first_col(const OktList& l);
// Shows `row` and `col` first (each kept inside the data) and draws.
void scroll_to(OktList& l, int32_t row, int32_t col);

// Drawing: the cells of the view (and the view's area past the data) that
// meet `rgn` (null: everything), and the scroll bars.
void draw_cells(OktList& l, const OktRegion* rgn);
void draw_cell(OktList& l, OktCell c);
// The definition's own calls.
void call_def(OktList& l, int16_t message, OktCell c);
// The registered definition of an id: 0 is the layer's text definition;
// null for an id nobody registered.
OktListDefProc find_def(int16_t id);

// The scroll bars (okt_lists_scroll.cpp). Making answers false when a bar
// could not be made.
bool make_bars(OktList& l, bool horizontal, bool vertical);
void dispose_bars(OktList& l);
// Puts the bars beside the view and their values and maxima in step with
// the scroll.
void place_bars(OktList& l);
void sync_bars(OktList& l);
void draw_bars(OktList& l, const OktRegion* rgn);
void activate_bars(OktList& l, bool on);
// Tracks a click on a bar, scrolling the list: false when `pt` is on no bar.
bool track_bars(OktList& l, OktPoint pt);

} // namespace okt_list
