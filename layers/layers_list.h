// layers/layers_list.h: the list control of the Layers palette: one row per
// shown floater of the front document and a last row for the canvas, each
// with an eye box, a thumbnail or type picture, an optional layer-mask
// thumbnail, the name and a lock box. Clicks select, hide, lock, expand and
// pick the current channel; a double click opens the floater's attributes;
// dragging a row reorders the floaters. The list's changes are recorded as
// the script commands floater_move and floater_list_attributes.
//
// The control is the buddy of the state-182 ("Floater List") area; the row
// model is layers/layer_rows.h. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "palettes/thumb_list.h"
#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;
struct OktPort;
struct ScriptContext;
struct ScriptToken;
struct Session;
class palette_obj;
enum ScriptOp : int16_t;

// The state of the list area and its scroll bar.
constexpr int kLayersListState = 182;
// The palette record of the Layers palette.
constexpr int16_t kLayersPaletteRecord = 30;

// Row pictures ('PIKT' ids).
constexpr int16_t kPictLock = 130;
constexpr int16_t kPictImageFloater = 131;
constexpr int16_t kPictWaterColorFloater = 132;
constexpr int16_t kPictLiquidInkFloater = 133;
constexpr int16_t kPictPluginFloater = 135;
constexpr int16_t kPictTextFloater = 136;
constexpr int16_t kPictShapeFloater = 137;
constexpr int16_t kPictLayerMask = 138;
constexpr int16_t kPictTransformedFloater = 139; // a pending free transform
constexpr int16_t kPictMethodOneFloater = 140;   // compositing method 1
constexpr int16_t kPictNestedImageFloater = 141; // inside an image floater
constexpr int16_t kPictClosedGroup = 142;
constexpr int16_t kPictOpenGroup = 143;

// Script tokens of the list.
constexpr int16_t kTokenFloaterMove = 150;
constexpr int16_t kTokenFloaterListAttributes = 256;

// ---- row geometry ---------------------------------------------------------------

// Row height for a thumbnail size: s + 6.
constexpr int16_t layer_row_height(int16_t thumb_size)
{
    return int16_t(thumb_size + 6);
}

// The boxes of a row rectangle: the eye box (the leftmost 19 pixels), the
// lock box (14 x 14, its lower-right corner 2 pixels inside the row's), the
// thumbnail (side s, 3 below the row top, indented 22 at depth 0 or 1 and
// (depth - 1) x (h + 2) more deeper) and the layer-mask thumbnail (the
// thumbnail moved right by h).
struct LayerRowBoxes {
    OktRect eye, lock, thumbnail, mask_thumbnail;
};
LayerRowBoxes layer_row_boxes(const OktRect& row, int16_t thumb_size, int16_t depth);
// The rectangle of `row` in a list rectangle whose first visible row is
// `first`; the first visible row starts 1 pixel lower.
OktRect layer_row_rect(const OktRect& list, int16_t row, int16_t first, int16_t row_height);
// The type picture of a floater for small rows (thumbnail size 20 or less).
int16_t layer_row_picture(const FloaterRecord* floater, const FloaterRecord* container);

// ---- the control ----------------------------------------------------------------

class CFloThumbList : public CThumbListLumarti {
  public:
    CFloThumbList() = default;
    ~CFloThumbList() override = default;

    bool Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
               uint16_t modifiers) override;
    // The row's floater name under the point (string 123 of list 400 for the
    // canvas); false outside the rows or for an empty name.
    bool ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name) override;
    int16_t RowHeight() override;
    // The front document's first visible row; 0 without a document.
    int16_t FirstVisibleRow() override;
    // Floater rows and the canvas row; 0 without a document.
    int16_t RowCount() override;
    // Refreshes the row's cached thumbnails; true when they changed, for a
    // row without floater and for a document without cache; false for groups.
    bool RowNeedsDrawing(int16_t row) override;
    void DrawRow(int16_t row, const OktRect& list, OktPort* port) override;
    // Stores the list height and keeps the last rows filling the list.
    void SetVisibleHeight(int16_t height) override;

    // The water-colour row picture while one row is redrawn animated; -1 none.
    int16_t watercolor_icon_override = -1;

  private:
    // What a row showed when it was last drawn: the idle pass redraws a row
    // whose floater, name or flags have changed under it since, whoever
    // changed the tree without asking for a redraw.
    struct DrawnRow {
        const FloaterRecord* floater = nullptr;
        uint32_t flags = 0;
        int16_t depth = 0;
        uint8_t selected = 0, expanded = 0;
        uint8_t name[32] = {};
        friend bool operator==(const DrawnRow&, const DrawnRow&) = default;
    };
    static DrawnRow shown_by(const FloaterRecord* floater);
    std::vector<DrawnRow> drawn_rows_;
};

// The control of the Layers palette's list area, or null when it has none.
CFloThumbList* layers_list_control();

// Redraws the floater's row clipped to the list (`list` null: the Layers
// palette's control); nothing when the row is not visible.
void draw_layer_row(CFloThumbList* list, FloaterRecord* floater, int16_t row);
// Redraws one visible row with the water-colour picture `picture` in place
// of its own (0 draws none) for the duration.
void draw_layer_row_thumbnail(OktPort* port, const OktRect& rect, int16_t picture, int16_t row);
// The main loop's guarded refresh: redraws the list when the Layers palette
// is shown, open and has its control.
void idle_refresh_layers_palette();

// ---- the scroll bar of state 182 --------------------------------------------------

// The list's scroll bar: value the first visible row, maximum rows + 1, page
// the visible rows.
bool layers_list_scroll_click(palette_obj* bar, const OktEventRecord& event);
void layers_list_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                               int16_t* visible);

// ---- list changes and their script commands -----------------------------------------

// Moves `floater` to right after `after` in its list as one undo step
// (kind 5), recomputing the old and new top-level groups' bounds.
void floater_move_command(FloaterRecord* floater, CircularList* after);
// Sets a group's expanded byte and the floater's visibility (a group passes
// it to every member) where they differ.
void apply_floater_list_attributes(FloaterRecord* floater, uint8_t open, uint8_t visible);
// Records floater_list_attributes for the floater's expanded byte (groups)
// and visibility.
void record_row_list_attributes(FloaterRecord* floater);
// Records floater_move from the floater's selection path to that of `after`.
void record_move_between(FloaterRecord* floater, CircularList* after);

uint8_t script_floater_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
uint8_t script_floater_list_attributes(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t flag);
