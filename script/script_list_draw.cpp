// script/script_list_draw.cpp: drawing the outline into the list rectangle,
// the scroll bar's range and tracking, and the whole-palette redraw.
#include "script/script_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "palettes/palette_colors.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_obj.h"
#include "palettes/scroll_bar_object.h"
#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "script/script_list_internal.h"
#include "script/script_list_values.h"
#include "script/state_binding.h"
#include "shell/label_drawing.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kTitlesList = 400;
constexpr int16_t kOffWord = 107;
constexpr int16_t kOnWord = 108;
constexpr int16_t kColorFormat = 109;
constexpr int16_t kLabelSizeKind = 1;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMidGrey = 0x808080;
constexpr int16_t kTriangleSide = 8;

// What the row callback of a draw draws into.
struct DrawTarget {
    OktRect list{};
    int32_t first = 0;
    int32_t visible = 1;
    char words[2][256] = {};
    char color_format[256] = {};
};
// The row callback receives only a row and its index, so everything else it needs is put here
// before the walk starts.
DrawTarget g_target;

// `out` needs room for 256 bytes: up to 255 characters and the closing zero.
void string_text(int16_t list, int16_t index, char* out)
{
    uint8_t counted[256];
    OktGetIndString(counted, list, index);
    OktPascalToC(counted, out);
}

OktRect row_rect(int32_t index)
{
    // The index counts from the start of the script. With row 10 first in view, row 12 lies two
    // row heights below the top of the list.
    const auto top = int16_t(g_target.list.top + (index - g_target.first) * kScriptListRowHeight);
    return OktRect{top, g_target.list.left, int16_t(top + kScriptListRowHeight), g_target.list.right};
}

void paint_in(uint32_t color, const OktRect& rect)
{
    set_fore_color_rgb(color);
    OktPaintRect(&rect);
}

// The disclosure triangle in the 16 pixels before the label: pointing
// right when closed, down when opened.
void draw_triangle(const OktRect& row, int16_t right, bool opened, uint32_t color)
{
    // `right` is where the label's indent ends, so the centre lies half an indent step before it.
    const int16_t cx = int16_t(right - kScriptListIndent / 2);
    const int16_t cy = int16_t((row.top + row.bottom) / 2);
    set_fore_color_rgb(color);
    // Five lines make up the triangle. Opened, they are horizontal and run from 8 pixels across at
    // cy - 2 down to a point at cy + 2; closed, they are vertical and narrow in the same way
    // towards the right.
    for (int16_t i = 0; i < kTriangleSide / 2 + 1; ++i) {
        if (opened) {
            OktMoveTo(int16_t(cx - kTriangleSide / 2 + i), int16_t(cy - 2 + i));
            OktLineTo(int16_t(cx + kTriangleSide / 2 - i), int16_t(cy - 2 + i));
        } else {
            OktMoveTo(int16_t(cx - 2 + i), int16_t(cy - kTriangleSide / 2 + i));
            OktLineTo(int16_t(cx - 2 + i), int16_t(cy + kTriangleSide / 2 - i));
        }
    }
}

// A command gets a triangle when it has bytes beyond its header. One already opened keeps it even
// without them, so that it can be closed again.
bool has_triangle(const ParamDescriptor& d)
{
    return d.kind == kDescribeExtendedRow ||
           (d.kind == kDescribeTokenRow && (d.size > kScriptTokenHeaderSize || row_opened(d)));
}

// The label and value text of a parameter row (a C text).
void row_text(const ParamDescriptor& d, char* out, size_t capacity)
{
    // The label is a counted string, so its length byte limits the copy.
    std::snprintf(out, capacity, "%.*s", int(d.label[0]), reinterpret_cast<const char*>(d.label + 1));
    const int32_t width = param_value_width(d);
    uint8_t stored[256];
    // The label stands alone when there is no value, when it would not fit the buffer or the row's
    // stored bytes, or when it cannot be read. This must come before `stored` is used.
    if (is_token_row(d) || width <= 0 || width > int32_t(sizeof stored) || width > d.size ||
        !session_peek_at(script_walk_session(), d.position, stored, width))
        return;
    if (d.kind == kDescribeShort) {
        // A value that names a choice replaces the label altogether; any other short falls through
        // and is appended behind it.
        if (const int32_t choice = param_choice_index(d, stored); choice >= 0 && choice <= INT16_MAX)
            string_text(kParamLabelList, int16_t(choice), out);
    }
    if (d.kind == kDescribeMenuChoice) {
        // The stored word is big-endian and signed, and `c` is its offset to the menu item. With c
        // = 1, the bytes 00 02 give item 3, while FF FF gives 0, which is out of range and leaves
        // the label.
        const int32_t item = d.c + int16_t(stored[0] << 8 | stored[1]);
        OktMenuHandle menu = OktGetMenu(d.a);
        if (menu != nullptr && item >= 1 && item <= OktCountMenuItems(menu)) {
            uint8_t text[256];
            OktGetMenuItemText(menu, int16_t(item), text);
            std::snprintf(out, capacity, "%.*s", int(text[0]), reinterpret_cast<const char*>(text + 1));
        }
        // The menu is fetched for this one row, so it is given back whether or not the item was
        // found.
        if (menu != nullptr)
            OktDisposeMenu(menu);
        return;
    }
    // The value text goes behind the label and may use only what the label left of the buffer.
    const size_t used = std::strlen(out);
    const char* const words[2] = {g_target.words[0], g_target.words[1]};
    param_value_text(d, stored, words, g_target.color_format, out + used, capacity - used);
}

void draw_row(const ParamDescriptor& d, int32_t index)
{
    // The walk reports rows outside the view too. With first 10 and 8 visible, only rows 10 to 17
    // are drawn.
    if (index < g_target.first || index >= g_target.first + g_target.visible)
        return;
    const OktRect rect = row_rect(index);
    const bool selected = is_token_row(d) && row_selected(d);
    paint_in(selected ? kPaletteSelectionColor : kWhite, rect);
    // A selected row is framed in its own fill colour, so no grey line crosses a block of selected
    // rows.
    set_fore_color_rgb(selected ? kPaletteSelectionColor : kMidGrey);
    OktFrameRect(&rect);
    const uint32_t ink = selected ? kPaletteSelectionTextColor : kBlack;
    // Rows start at depth 1, so even the outermost label leaves one indent step free for its
    // triangle.
    const auto indent = int16_t(g_target.list.left + d.depth * kScriptListIndent);
    if (has_triangle(d))
        draw_triangle(rect, indent, row_opened(d), ink);
    char text[256];
    row_text(d, text, sizeof text);
    uint8_t counted[256];
    OktCToPascal(text, counted);
    const OktRect label{rect.top, int16_t(indent + 3), rect.bottom, int16_t(rect.right - 2)};
    draw_label_text_color(counted, label, kLabelSizeKind, kLabelAlignLeft, ink);
}

OktRect list_rect_of(palette_obj* object)
{
    return object != nullptr ? object->bounds : OktRect{};
}

// The largest first row that still fills the view: 20 rows with 8 visible give 12, and 5 rows give
// 0.
int32_t last_first_row(int32_t rows)
{
    return std::max(0, rows - script_list_visible_rows());
}

} // namespace

void script_list_resized(const OktRect& list)
{
    // One pixel is set aside for the line that closes the last row, so 8 rows need 8 row heights
    // plus 1. A very low rectangle still counts as one row.
    script_list_state().visible_rows = std::max(1, (list.bottom - list.top - 1) / kScriptListRowHeight);
}

int32_t script_list_first_row()
{
    return script_list_state().first_row;
}

int32_t script_list_visible_rows()
{
    return std::max(1, script_list_state().visible_rows);
}

bool script_list_draw(palette_obj* object, const OktRect&)
{
    OktWindowRecord* window = object->OwnerWindow();
    if (window == nullptr)
        return true;
    const OktRect list = list_rect_of(object);
    // The visible count is renewed from the present rectangle before it is copied into the draw
    // target below.
    script_list_resized(list);
    PalettePortScope scope(window, &list);
    paint_in(kWhite, list);
    g_target.list = list;
    g_target.first = script_list_first_row();
    g_target.visible = script_list_visible_rows();
    string_text(kTitlesList, kOffWord, g_target.words[0]);
    string_text(kTitlesList, kOnWord, g_target.words[1]);
    string_text(kTitlesList, kColorFormat, g_target.color_format);
    const int32_t rows = script_list_walk(draw_row, false);
    if (rows > 0) {
        // The closing line is drawn only if the end of the script is in view. With 12 rows, first
        // 5 and 8 visible, `below` is 7 and the line goes under the seventh row shown; with 20
        // rows it would be 15, so none is drawn.
        const int32_t below = rows - g_target.first;
        if (below >= 0 && below <= g_target.visible) {
            const auto v = int16_t(list.top + below * kScriptListRowHeight);
            set_fore_color_rgb(kMidGrey);
            OktMoveTo(list.left, v);
            OktLineTo(int16_t(list.right - 1), v);
        }
    }
    set_fore_color_rgb(kBlack);
    return true;
}

void script_list_redraw(bool rescroll)
{
    ScriptListState& list = script_list_state();
    if (list.updating)
        return;
    if (rescroll) {
        // A deletion may have left the first row too far down. If it was 12 and only 10 rows
        // remain with 8 visible, it becomes 2.
        list.first_row = std::clamp(list.first_row, 0, last_first_row(script_row_count()));
        redraw_state_objects(kScriptListState, true);
    }
    std::vector<ParamDescriptor> rows;
    // Set before the menus are updated; it is false when nothing is shown or the rows cannot be
    // collected.
    list.any_selected = collect_script_rows(&rows) && !selected_token_rows(rows).empty();
    update_menus();
}

// The scroll bar takes 16-bit values, so larger counts are held at 32767. The total is the number
// of rows, not the last possible first row.
void script_list_scroll_range(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value,
                              int16_t* visible)
{
    *minimum = 0;
    *total = int16_t(std::min<int32_t>(script_row_count(), INT16_MAX));
    *value = int16_t(std::min<int32_t>(script_list_first_row(), INT16_MAX));
    *visible = int16_t(std::min<int32_t>(script_list_visible_rows(), INT16_MAX));
}

namespace {

// Scrolls to `first` (brought into range) and redraws what changed.
void scroll_list_to(int32_t first)
{
    ScriptListState& list = script_list_state();
    first = std::clamp(first, 0, last_first_row(script_row_count()));
    // Scrolling on at either end changes nothing and so causes no redraw.
    if (first == list.first_row)
        return;
    list.first_row = first;
    redraw_state_objects(kScriptListState, true);
}

void scroll_action(OktControl*, int16_t part)
{
    // A page is one row less than the view, so one row stays in sight: 8 visible rows move by 7.
    // It is at least 1, or a one-row view could not page.
    const int32_t page = std::max(1, script_list_visible_rows() - 1);
    scroll_list_to(script_list_first_row() + list_scroll_step(part, page));
}

} // namespace

bool script_list_scroll_bar(palette_obj* object, const OktEventRecord& event)
{
    return track_list_scroll_bar(object, event, scroll_action, scroll_list_to, script_list_first_row);
}

// With 100 rows and 8 visible, a row out of view leads to these first rows: row 2 gives 0, row 50
// gives 46, and row 97 gives 92, since it is within the last 4.
int32_t script_list_follow_first_row(int32_t row, int32_t rows, int32_t first, int32_t visible)
{
    if (row >= first && row < first + visible)
        return first;
    const int32_t half = visible / 2;
    if (row < half)
        return 0;
    if (row >= rows - half)
        return std::max(0, rows - visible);
    return row - half;
}
