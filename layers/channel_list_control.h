// layers/channel_list_control.h: the list control of the Channels palette:
// one row per channel node of the front document, each with an eye box, a
// thumbnail and the channel's name. A click selects a channel or toggles
// its eye, a double click on a mask row opens its attributes, a control-click
// the channel context menu. The control is the buddy of the state-212
// ("Mask List") area, whose scroll bar keeps the document's
// channel_list_scroll. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/thumb_list.h"
#include "platform/okt_types.h"

struct OktEventRecord;
struct OktPort;
class palette_obj;

// The state of the list area and its scroll bar.
constexpr int kChannelListState = 212;
// The palette record of the Channels palette.
constexpr int16_t kChannelsPaletteRecord = 31;
// Rows past this one only update the menus when clicked.
constexpr int16_t kLastClickableChannelRow = 32;

// The list's height in pixels (SetVisibleHeight).
extern int16_t channel_list_height;

// ---- row geometry -----------------------------------------------------------------

// Row height for a thumbnail size: s + 6.
constexpr int16_t channel_row_height(int16_t thumb_size)
{
    return int16_t(thumb_size + 6);
}
// Rows that fit the list height (0 for a non-positive height).
int16_t channel_visible_rows();

// The pieces of a row rectangle: the eye box (columns L + 1 to L + 17, the
// row's height), the thumbnail (side s at (L + 21, T + 4)) and the left of
// the name (6 right of the thumbnail, L + 26 without one).
struct ChannelRowBoxes {
    OktRect eye, thumbnail;
    int16_t name_left = 0;
};
ChannelRowBoxes channel_row_boxes(const OktRect& row, int16_t thumb_size, bool with_thumbnail);
// A row's rectangle in the list is layer_row_rect's (layers/layers_list.h).

// ---- the control ----------------------------------------------------------------------

class CMaskThumbList : public CThumbListLumarti {
  public:
    CMaskThumbList() = default;
    ~CMaskThumbList() override = default;

    bool Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
               uint16_t modifiers) override;
    // The row's channel name under the point (string 102 of list 400 for the
    // composite), at most 31 characters; false outside the rows or without a document.
    bool ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name) override;
    int16_t RowHeight() override;
    // The document's channel_list_scroll after resync_channel_list; 0 without a document.
    int16_t FirstVisibleRow() override;
    // channel_count; 0 without a document.
    int16_t RowCount() override;
    // The composite row asks the thumbnail cache; mask rows and a document
    // without cache always redraw.
    bool RowNeedsDrawing(int16_t row) override;
    void DrawRow(int16_t row, const OktRect& list, OktPort* port) override;
    // Stores the list height and keeps the last rows filling the list.
    void SetVisibleHeight(int16_t height) override;
};

// The control of the Channels palette's list area, or null when it has none.
CMaskThumbList* channel_list_control();

// The main loop's guarded refresh: redraws the list when the Channels palette
// is shown, open and has its control.
void idle_refresh_channel_palette();

// ---- the scroll bar of state 212 ------------------------------------------------------

// The first shown row, the row count and the visible rows of the front document.
struct ChannelListScrollMetrics {
    int16_t first = 0, rows = 0, visible = 0;
};
ChannelListScrollMetrics channel_list_scroll_metrics();
// What a page part of the scroll bar moves by: the smaller of the visible
// rows less one and half the rows, at least 2.
int16_t channel_list_page(const ChannelListScrollMetrics& metrics);
// The scroll bar's click procedure: arrows step 1, page parts step the page
// (visible rows - 1, at most rows / 2, at least 2), the thumb sets the row.
bool channel_list_scroll_click(palette_obj* bar, const OktEventRecord& event);
// Adds `step` to the first shown row, kept within 0 .. rows; true when it changed.
bool channel_list_scroll_step(int16_t step);
// The scroll bar's values: minimum 0, total the row count, value the first
// shown row, visible the rows that fit.
void channel_list_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                                int16_t* visible);
