// palettes/list_buddy.cpp: the list buddies' geometry, drawing, clicks and
// view mode.
#include "palettes/list_buddy.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "palettes/palette_colors.h"
#include "palettes/palette_prefs_records.h"
#include "palettes/thumb_list.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/pixmap.h"
#include "script/state_binding.h"
#include "shell/label_drawing.h"
#include "toolkit/system_services.h"

namespace {

constexpr OktResType kViewModeType = OktFourCC("PRTS");
constexpr uint32_t kCellFrameColor = 0x999999;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Clicks this close in time (ticks) and place (under 3 pixels) are a double click.
constexpr uint32_t kDoubleClickTicks = 15;
constexpr int16_t kDoubleClickDistance = 3;
constexpr int16_t kNameGap = 5;
constexpr int16_t kNameSizeKind = 6;

// Neighbouring cells share a one-pixel border, so cells repeat every cell_size - 1 pixels: 34 in
// the grid, 24 in the list.
struct ViewGeometry {
    int16_t columns, cell_size, visible_rows;
};
constexpr ViewGeometry kListGeometry{1, 25, 5};
constexpr ViewGeometry kGridGeometry{5, 35, 4};

// The picture copied scaled into `square`; in a cut cell only its upper
// `visible` / `full` part, into the part of the square that shows.
void draw_item_picture(OktHandle picture, OktPort* port, OktRect square, int16_t visible, int16_t full)
{
    OktPixMap* source = pixmap_port_map(picture);
    if (source == nullptr)
        return;
    OktRect from = source->bounds;
    // With 14 of 35 cell pixels showing, a picture 30 high gives its top 12 rows (30 * 14 / 35).
    // Cutting source and target by the same ratio keeps the scale of whole cells.
    if (visible < full) {
        from.bottom = int16_t(from.top + (from.bottom - from.top) * std::max<int16_t>(visible, 0) / full);
        square.bottom =
            int16_t(square.top + (square.bottom - square.top) * std::max<int16_t>(visible, 0) / full);
    }
    OktCopyBits(source, OktGetPortPixMap(port), &from, &square, kOktDitherCopy, nullptr);
    // The map obtained above is released on this path only; the early return has none to release.
    pixmap_port_map_free(source, nullptr);
}

// Shows an inverted outline of the drag size centred on the global point,
// or hides it (no point), on the screen.
class DragOutline {
  public:
    DragOutline(int16_t width, int16_t height) : width_(width), height_(height) {}
    // Erases an outline still on screen when the scope ends.
    ~DragOutline() { hide(); }
    DragOutline(const DragOutline&) = delete;
    DragOutline& operator=(const DragOutline&) = delete;

    void show_at(OktPoint global)
    {
        const OktRect at{int16_t(global.v - height_ / 2), int16_t(global.h - width_ / 2),
                         int16_t(global.v - height_ / 2 + height_), int16_t(global.h - width_ / 2 + width_)};
        if (shown_ && at == rect_)
            return;
        // The old outline must go before rect_ changes, because erasing means inverting the very
        // same rectangle again.
        hide();
        rect_ = at;
        invert();
        shown_ = true;
    }
    void hide()
    {
        if (shown_)
            invert();
        shown_ = false;
    }

  private:
    // Exclusive-or drawing undoes itself when repeated, so one call shows the outline and the next
    // removes it. The caller's port is put back, since the drag loop reads the mouse in the
    // window's local coordinates.
    void invert() const
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(nullptr);
        OktPenMode(kOktPatXor);
        OktFrameRect(&rect_);
        OktPenNormal();
        OktSetPort(saved);
    }

    int16_t width_, height_;
    OktRect rect_{};
    bool shown_ = false;
};

bool in_window(OktWindowRecord* window, OktPoint global)
{
    OktWindowRecord* found = nullptr;
    return OktFindWindow(global, &found) != 0 && found == window;
}

} // namespace

CListBuddy::CListBuddy(int16_t id, OktMenuHandle menu) : view_menu(menu), buddy_id(id) {}

CListBuddy::~CListBuddy()
{
    delete_items();
}

void CListBuddy::delete_items()
{
    // The items are owned here and deleted through their virtual destructor, which lets derived
    // items release their pictures.
    for (CListItem* item : items)
        delete item;
    items.clear();
}

OktRect CListBuddy::ItemArea(const OktRect& bounds)
{
    OktRect area = bounds;
    area.right = int16_t(area.right - kScrollBarRoom);
    return area;
}

int16_t CListBuddy::RowCountOfItems() const
{
    const auto count = int32_t(items.size());
    // Rounds up so that a partly filled last row counts: 11 items in 5 columns make 3 rows.
    return int16_t(columns > 0 ? (count + columns - 1) / columns : 0);
}

int16_t CListBuddy::ItemAt(const OktRect& bounds, OktPoint point) const
{
    const OktRect area = ItemArea(bounds);
    if (!OktPtInRect(point, &area) || cell_size < 2)
        return -1;
    // A point on the top or left edge is treated as one pixel inside, so the column sum below
    // cannot give 0 there.
    const int32_t dv = std::max(point.v - area.top, 1);
    const int32_t dh = std::max(point.h - area.left, 1);
    const int32_t pitch = cell_size - 1;
    const int32_t row = dv / pitch + first_visible_row;
    // The list view ignores the horizontal position: row 3 is item 4.
    if (columns == 1)
        return int16_t(row + 1);
    // An offset that is an exact multiple of the cell size counts to the cell on its left.
    const int32_t column = dh / pitch + (dh % cell_size > 0 ? 1 : 0);
    // In the grid, an offset of 40 across and 40 down with no scrolling gives row 1 and column 2,
    // hence item 7. The result may exceed the item count, so callers check it before indexing.
    return int16_t(columns * row + column);
}

bool CListBuddy::Click(OktWindowRecord* window, const OktRect& bounds, OktPoint point, uint32_t when,
                       uint16_t /*modifiers*/)
{
    // Compared before the stored click is replaced below. The time runs from the last release to
    // this press, and the starting point of 16000, 16000 keeps a first click from matching.
    const bool double_click = when - last_click_time <= kDoubleClickTicks &&
                              std::abs(point.h - last_click_point.h) < kDoubleClickDistance &&
                              std::abs(point.v - last_click_point.v) < kDoubleClickDistance;
    const int16_t index = ItemAt(bounds, point);
    if (index < 1 || index > int32_t(items.size()))
        return false;
    // Only the old and the new selection are redrawn, not the whole list. The old index is
    // range-checked because 0 means no selection.
    if (selected_item >= 1 && selected_item <= int32_t(items.size()) && selected_item != index)
        DrawItem(*items[size_t(selected_item - 1)], selected_item, window, bounds, false);
    selected_item = index;
    DrawItem(*items[size_t(index - 1)], index, window, bounds, true);
    SelectionChanged();
    int16_t width = drag_width;
    int16_t height = drag_height;
    // When the hook declines, the earlier drag size stays; its initial -1 means no outline is
    // shown.
    if (DragImageSize(&width, &height)) {
        drag_width = width;
        drag_height = height;
    }
    OktPoint global = point;
    bool outside = false;
    {
        // The inner block ends the outline's life before DropAt runs, so it is erased before the
        // drop can change the screen.
        DragOutline shown(drag_width, drag_height);
        OktSetPort(window);
        while (OktStillDown()) {
            OktPoint local{};
            OktGetMouse(&local);
            global = local;
            OktLocalToGlobal(&global);
            // The outline appears only while the pointer is outside this window; coming back hides
            // it and cancels the drop.
            outside = !in_window(window, global);
            if (outside && drag_width > 0 && drag_height > 0)
                shown.show_at(global);
            else
                shown.hide();
        }
    }
    if (!outside) {
        global = point;
        OktSetPort(window);
        OktLocalToGlobal(&global);
    }
    last_click_time = OktMouseUpTicks();
    last_click_point = point;
    if (outside)
        DropAt(global);
    if (double_click)
        DoubleClick();
    return true;
}

void CListBuddy::Draw(OktWindowRecord* window, const OktRect& bounds)
{
    OktSetPort(window);
    frame_in(kCellFrameColor, bounds);
    frame_in(kCellFrameColor, ItemArea(bounds));
    // Items in rows scrolled off the top are passed over. Those below the area are still handed to
    // DrawItem, which returns without drawing them.
    const int32_t first = columns * first_visible_row + 1;
    for (int32_t index = std::max(first, 1); index <= int32_t(items.size()); ++index)
        DrawItem(*items[size_t(index - 1)], int16_t(index), window, bounds, index == selected_item);
    set_fore_color_rgb(kBlack);
}

void CListBuddy::DrawItem(const CListItem& item, int16_t index, OktWindowRecord* window,
                          const OktRect& bounds, bool selected)
{
    const int32_t first = columns * first_visible_row + 1;
    // The columns test also protects the division and remainder below.
    if (index < first || columns < 1)
        return;
    const OktRect area = ItemArea(bounds);
    // In the unscrolled grid, item 8 has offset 7, so column 2 and row 1: its cell starts 68
    // pixels right and 34 down from the area's corner.
    const int32_t offset = index - first;
    const int32_t column = offset % columns;
    const int32_t row = offset / columns;
    const int32_t pitch = cell_size - 1;
    const int32_t top = area.top + row * pitch;
    const int32_t left = area.left + column * pitch;
    // A cell starting on the area's last pixel line would show nothing but its frame, so it is
    // skipped.
    if (top >= area.bottom - 1 || top < area.top)
        return;
    // A list cell stretches to the edge of the item area to leave room for the name.
    const int32_t right = view_mode == kListView ? area.right : left + cell_size;
    const int32_t full_bottom = top + cell_size;
    const bool cut = full_bottom > area.bottom;
    const OktRect cell{int16_t(top), int16_t(left), int16_t(cut ? area.bottom : full_bottom), int16_t(right)};
    OktSetPort(window);
    frame_in(kCellFrameColor, cell);
    OktRect inside = cell;
    OktInsetRect(&inside, 1, 1);
    set_fore_color_rgb(selected ? kPaletteSelectionColor : kWhite);
    OktPaintRect(&inside);
    // The square is sized from the full cell even when the cell is cut; draw_item_picture does the
    // shortening from the heights passed to it.
    OktRect square{int16_t(top), int16_t(left), int16_t(top + cell_size - 2), int16_t(left + cell_size - 2)};
    OktInsetRect(&square, 2, 2);
    if (item.picture != nullptr)
        draw_item_picture(item.picture, window, square, int16_t(cell.bottom - cell.top), int16_t(cell_size));
    // A cut list cell shows its picture part but no name.
    if (view_mode == kListView && !cut) {
        const OktRect name{int16_t(top), int16_t(square.right + kNameGap), int16_t(full_bottom),
                           int16_t(right - 1)};
        draw_label_text_color(item.name, name, kNameSizeKind, kLabelAlignLeft,
                              selected ? kPaletteSelectionTextColor : kBlack);
    }
    set_fore_color_rgb(kBlack);
}

bool CListBuddy::ItemNameAt(const OktRect& bounds, OktPoint point, CountedString& name)
{
    if (items.empty())
        return false;
    const int16_t index = ItemAt(bounds, point);
    if (index < 1 || index > int32_t(items.size()))
        return false;
    const uint8_t* source = items[size_t(index - 1)]->name;
    // Copies the length byte along with the characters. The output is left untouched whenever the
    // result is false.
    std::copy_n(source, source[0] + 1, name);
    return true;
}

int16_t CListBuddy::first_row_for_selection() const
{
    const int32_t rows = RowCountOfItems();
    // Places the selection near the middle or below it. In a grid of 40 items with 4 visible rows,
    // item 23 gives 23 / 5 - 3 = 1, so rows 1 to 4 show and the item is in the last. Item 40 gives
    // 5, which is limited to 8 - 4 = 4.
    const int32_t wanted = selected_item / std::max<int16_t>(columns, 1) - (visible_rows + 2) / 2;
    const int32_t highest = rows > visible_rows ? rows - visible_rows : rows;
    return int16_t(std::max(0, std::min(wanted, highest)));
}

bool CListBuddy::SetViewMode(int16_t mode)
{
    bool changed = false;
    // An unknown mode or the current one changes nothing, though the menu marks are still
    // refreshed below.
    if (mode != view_mode && (mode == kListView || mode == kGridView)) {
        const ViewGeometry& geometry = mode == kListView ? kListGeometry : kGridGeometry;
        columns = geometry.columns;
        cell_size = geometry.cell_size;
        visible_rows = geometry.visible_rows;
        view_mode = mode;
        // Must follow the new columns and visible rows, which the calculation reads; likewise
        // SaveViewMode writes view_mode, so that is set first.
        first_visible_row = first_row_for_selection();
        SaveViewMode();
        changed = true;
    }
    check_view_menu();
    return changed;
}

void CListBuddy::check_view_menu() const
{
    // The last argument counts from zero: 0 for the list, 1 for the grid.
    check_menu_choice(view_menu, kListView, kGridView, view_mode - kListView);
}

void CListBuddy::Refresh()
{
    // Scrolls to the selection and announces it, but draws nothing itself.
    first_visible_row = first_row_for_selection();
    SelectionChanged();
}

void CListBuddy::SetFirstVisibleRow(int16_t row)
{
    // The row is stored as given, without limiting it to the existing rows or redrawing.
    first_visible_row = row;
}

void CListBuddy::GetGeometry(int16_t* first_row, int16_t* row_count, int16_t* first_visible,
                             int16_t* visible) const
{
    *first_row = 0;
    *row_count = RowCountOfItems();
    *first_visible = first_visible_row;
    *visible = visible_rows;
}

OktHandle CListBuddy::SelectedPicture() const
{
    if (selected_item < 1 || selected_item > int32_t(items.size()))
        return nullptr;
    return items[size_t(selected_item - 1)]->picture;
}

void CListBuddy::LoadViewMode()
{
    const auto bytes = read_list_record(kViewModeType, buddy_id);
    const std::optional<int16_t> stored = bytes ? decode_view_mode_record(*bytes) : std::nullopt;
    // A missing or invalid record means the grid. As a new buddy already starts in the grid, that
    // case changes nothing and writes no record.
    SetViewMode(stored.value_or(kGridView));
}

void CListBuddy::SaveViewMode()
{
    (void)write_list_record(kViewModeType, buddy_id, encode_view_mode_record(view_mode));
}

std::vector<uint8_t> encode_view_mode_record(int16_t mode)
{
    const auto value = uint16_t(mode);
    // High byte first, so the grid mode 2 is stored as 0, 2.
    return {uint8_t(value >> 8), uint8_t(value)};
}

std::optional<int16_t> decode_view_mode_record(std::span<const uint8_t> bytes)
{
    if (bytes.size() != 2)
        return std::nullopt;
    const auto mode = int16_t(uint16_t(bytes[0]) << 8 | bytes[1]);
    if (mode != CListBuddy::kListView && mode != CListBuddy::kGridView)
        return std::nullopt;
    return mode;
}

void CListBuddy::take_items(std::vector<CListItem*> fresh)
{
    // The old items are freed before the vector is replaced, as the assignment would drop the
    // pointers without deleting them.
    delete_items();
    items = std::move(fresh);
    // Also sets 1 for an empty list, so users of the selection must test it against the item
    // count.
    if (selected_item < 1 || selected_item > int32_t(items.size()))
        selected_item = 1;
    // The qualified call bypasses a derived Refresh, but SelectionChanged inside it still reaches
    // the override.
    CListBuddy::Refresh();
}

void CListBuddy::show_selected_name(int state) const
{
    if (selected_item < 1 || selected_item > int32_t(items.size()))
        return;
    set_state_text(state, items[size_t(selected_item - 1)]->name, false);
    redraw_state_objects(state, true);
}

std::optional<std::vector<uint32_t>> preview_pixels(std::span<const uint8_t> bytes)
{
    // Whole words are counted, so one to three trailing bytes add nothing. The minimum is 991
    // words, and the last one read below is 33 + 29 * 32 + 29 = 990, counting from zero.
    if (bytes.size() / 4 < kPreviewWords)
        return std::nullopt;
    std::vector<uint32_t> pixels(size_t(kPreviewSide) * kPreviewSide);
    for (size_t row = 0; row < size_t(kPreviewSide); ++row) {
        for (size_t column = 0; column < size_t(kPreviewSide); ++column) {
            // Source rows are 32 words apart but the result packs 30 to a row: row 1, column 0
            // comes from word 65 and goes to pixel 30.
            const uint8_t* word = bytes.data() + (33 + row * 32 + column) * 4;
            // Joins the bytes high byte first, so the values do not depend on the machine's byte
            // order or on the data's alignment.
            pixels[row * kPreviewSide + column] =
                uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
        }
    }
    return pixels;
}
