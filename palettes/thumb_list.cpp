// palettes/thumb_list.cpp: drawing a thumbnail list, its row pieces and its
// double clicks.
#include "palettes/thumb_list.h"

#include <algorithm>

#include "palettes/floating_palette_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_table.h"
#include "palettes/quickdraw_rect_object.h"
#include "palettes/score_card_object.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/state_binding.h"
#include "shell/alpha_blit.h"
#include "shell/front_document.h"
#include "shell/label_drawing.h"
#include "toolkit/system_services.h"

namespace {

// Draws a thumbnail list straight into a palette window and supplies the pieces its rows are built
// from. Draw saves the port and clip, frames the list, has the subclass draw each visible row,
// paints the leftover room white and then restores what it saved. DrawStaleRows runs the same path
// with a member flag set, and refresh_thumb_list_palette enters there once it has found the list
// behind a palette record. The static helpers paint in whatever port is current, so they rely on
// Draw, or another caller, having selected it.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWellOuter = 0x404040;
constexpr uint32_t kWellInner = 0x787878;
constexpr uint32_t kBevelDark = 0x020202;
constexpr uint32_t kBevelLight = 0xC0C0C0;
constexpr int16_t kVisiblePikt = 128;
constexpr int16_t kHiddenPikt = 129;
// The row names' label size kind.
constexpr int16_t kRowTextSizeKind = 6;

// The offset that centres `inner` pixels in `outer`, the odd spare pixel
// going after.
int16_t centred_offset(int16_t outer, int16_t inner)
{
    // 21 pixels centred in 32 give 5, which leaves 6 after them.
    return int16_t((outer - inner) / 2);
}

} // namespace

void paint_in(uint32_t color, const OktRect& rect)
{
    set_fore_color_rgb(color);
    OktPaintRect(&rect);
}

void frame_in(uint32_t color, const OktRect& rect)
{
    set_fore_color_rgb(color);
    OktFrameRect(&rect);
}

void clip_region_save(ClipState& state, const OktRect& rect, OktPort** port)
{
    // The port is read before the switch and the clip after it, so the state holds the caller's
    // port but the clip of *port.
    OktGetPort(&state.port);
    OktSetPort(*port);
    state.clip = OktNewRgn();
    if (state.clip == nullptr)
        return;
    OktGetClip(state.clip);
    OktClipRect(&rect);
}

void clip_region_save_port(ClipState& state)
{
    OktGetPort(&state.port);
    state.clip = OktNewRgn();
    if (state.clip != nullptr)
        OktGetClip(state.clip);
}

void clip_region_restore(ClipState& state)
{
    if (state.clip == nullptr)
        return;
    // The clip goes back before the port does, because OktSetClip acts on the current port, which
    // must still be the one the clip was read from. Clearing the pointer makes a second restore do
    // nothing.
    OktSetClip(state.clip);
    OktDisposeRgn(state.clip);
    state.clip = nullptr;
    OktSetPort(state.port);
}

void draw_list_icon_centered(int16_t id, const OktRect& rect, OktPort** port)
{
    draw_pikt_centered(id, &rect, &rect, port);
}

void CThumbListLumarti::Draw(OktWindowRecord* window, const OktRect& bounds)
{
    OktRect r = bounds;
    const int16_t h = int16_t(r.bottom - r.top);
    // The subclass learns the height before it is asked for its first row, since it keeps the
    // scroll position and may adjust it to the new height.
    SetVisibleHeight(h);
    const int16_t row_height = RowHeight();
    if (row_height <= 0 || h <= 0)
        return;
    // A partly visible row counts as a whole one: a height of 100 with 40-pixel rows gives n = 3
    // and a bottom at top + 120.
    const int32_t n = h / row_height + (h % row_height != 0 ? 1 : 0);
    r.bottom = int16_t(r.top + n * row_height);
    const int32_t first = FirstVisibleRow();
    const int32_t count = RowCount();
    OktPort* port = window;
    ClipState clip;
    clip_region_save(clip, r, &port);
    frame_in(kBlack, r);
    // Taking one pixel off the right and bottom keeps the rows and blanks off the frame lines just
    // drawn there.
    --r.right;
    --r.bottom;
    int32_t i = first;
    if (front_document() != nullptr) {
        for (; i < first + n && i < count; ++i)
            if (drawing_stale_only == 0 || RowNeedsDrawing(int16_t(i)))
                DrawRow(int16_t(i), r, port);
    }
    // Continues after the last drawn row. With first 2, n 5 and count 4, rows 2 and 3 are drawn
    // above and slots 4 to 6 are blanked here, with the grey line at slot 4. This room is painted
    // even when only stale rows are drawn.
    for (i = std::max(i, std::min(count, first + n)); i < first + n; ++i) {
        const OktRect position{int16_t(r.top + (i - first) * row_height), r.left,
                               int16_t(r.top + (i - first + 1) * row_height), r.right};
        OktRect blank{};
        if (!OktSectRect(&position, &r, &blank) && position.top >= r.bottom)
            continue;
        // The left frame line runs beside every slot, the top one only along the first, so just
        // that slot is also moved down.
        ++blank.left;
        if (i == first)
            ++blank.top;
        paint_in(kWhite, blank);
        if (i == count && count != 0) {
            set_fore_color_rgb(kGrey);
            OktMoveTo(int16_t(blank.left - 1), blank.top);
            OktLineTo(blank.right, blank.top);
        }
    }
    set_fore_color_rgb(kBlack);
    clip_region_restore(clip);
}

void CThumbListLumarti::DrawStaleRows(OktWindowRecord* window, const OktRect& bounds)
{
    // Draw reads this flag for each row. It has to be cleared afterwards, or the next full Draw
    // would skip rows whose thumbnails are already cached.
    drawing_stale_only = 1;
    Draw(window, bounds);
    drawing_stale_only = 0;
}

bool CThumbListLumarti::IsDoubleClick(OktPoint point, int16_t row, uint32_t when)
{
    // Elapsed ticks, so that the count wrapping between the clicks changes
    // nothing; both are the presses' own times, not when they were taken.
    const bool soon = last_click_time != UINT32_MAX && when - last_click_time < OktGetDblTime();
    // Two pixels of movement in either direction still count, three do not.
    const bool near =
        std::abs(point.h - last_click_point.h) < 3 && std::abs(point.v - last_click_point.v) < 3;
    const bool same = soon && near && row == last_click_row;
    // The click is recorded only after the comparison, and whatever its result, so a third quick
    // press is measured against the second and answers true again.
    last_click_time = when;
    last_click_point = point;
    last_click_row = row;
    return same;
}

void CThumbListLumarti::SetRowBackColor(bool selected, const OktRect& rect)
{
    paint_in(selected ? kPaletteSelectionColor : kWhite, rect);
    set_fore_color_rgb(kBlack);
}

void CThumbListLumarti::SetRowTextColor(const uint8_t* text, bool selected, const OktRect& rect)
{
    draw_label_text_color(text, rect, kRowTextSizeKind, kLabelAlignLeft,
                          selected ? kPaletteSelectionTextColor : kBlack);
}

void CThumbListLumarti::DrawThumbnail(const OktPixMap* map, int16_t size, OktPoint top_left, OktPort* port)
{
    const int16_t top = top_left.v;
    const int16_t left = top_left.h;
    // The larger dark square is painted first and the inner one over it, leaving a one-pixel
    // border outside the size x size well. The well goes to the current port but the pixels go to
    // `port`, so both should be the same.
    paint_in(kWellOuter,
             OktRect{int16_t(top - 1), int16_t(left - 1), int16_t(top + size + 1), int16_t(left + size + 1)});
    paint_in(kWellInner, OktRect{top, left, int16_t(top + size), int16_t(left + size)});
    set_fore_color_rgb(kBlack);
    if (map == nullptr || port == nullptr)
        return;
    const OktRect source = map->bounds;
    const auto height = int16_t(source.bottom - source.top);
    const auto width = int16_t(source.right - source.left);
    const int16_t dv = centred_offset(size, height);
    const int16_t dh = centred_offset(size, width);
    // The destination has the map's own height and width, so the copy never scales; a smaller map
    // leaves the well colour showing around it.
    const OktRect destination{int16_t(top + dv), int16_t(left + dh), int16_t(top + dv + height),
                              int16_t(left + dh + width)};
    OktCopyBits(map, OktGetPortPixMap(port), &source, &destination, kOktDitherCopy, nullptr);
}

void CThumbListLumarti::DrawFrame(OktRect rect, bool highlighted, bool sunken, bool fill)
{
    const auto draw = [fill](uint32_t color, const OktRect& r) {
        fill ? paint_in(color, r) : frame_in(color, r);
    };
    draw(kGrey, rect);
    OktInsetRect(&rect, 1, 0);
    if (sunken) {
        // Unfilled, the two dark frames make a ring two pixels thick. Filled, the last paint below
        // covers the second one and leaves a single dark line.
        OktInsetRect(&rect, 0, 1);
        draw(kBevelDark, rect);
        OktInsetRect(&rect, 1, 1);
        draw(kBevelDark, rect);
    } else {
        draw(kBevelLight, rect);
        // Bottom and right turn from exclusive edges into the last pixel row and column, so the
        // dark line runs inside the box. Moving top and left in afterwards lets the fill spare the
        // light edge on those sides.
        --rect.bottom;
        --rect.right;
        set_fore_color_rgb(kWellOuter);
        OktMoveTo(rect.left, rect.bottom);
        OktLineTo(rect.right, rect.bottom);
        OktLineTo(rect.right, rect.top);
        ++rect.top;
        ++rect.left;
    }
    if (fill)
        paint_in(highlighted ? kPaletteSelectionColor : kWhite, rect);
    set_fore_color_rgb(kBlack);
}

void CThumbListLumarti::DrawVisibilityBox(OktPort* port, const OktRect& rect, bool highlighted, bool visible)
{
    const OktRect box{int16_t(rect.top + 1), rect.left, rect.bottom, int16_t(rect.left + 19)};
    DrawFrame(box, highlighted, false, true);
    // In a row from 0 to 40, mid is 20 and the icon area runs from 14 to 28, 15 pixels wide inside
    // the 19-pixel box.
    const auto mid = int16_t((rect.top + rect.bottom) / 2);
    const OktRect icon{int16_t(mid - 6), int16_t(rect.left + 2), int16_t(mid + 8), int16_t(rect.left + 17)};
    draw_list_icon_centered(visible ? kVisiblePikt : kHiddenPikt, icon, &port);
}

void refresh_thumb_list_palette(int16_t palette_record, int state)
{
    score_card_object* card = get_floating_palette_record(palette_record);
    if (card == nullptr || card->shown == 0 || card->collapsed != 0)
        return;
    const PaletteRecord* palette = card_palette(*card);
    auto* area = static_cast<quickdraw_rect_object*>(find_bound_object_kind20(state));
    if (palette == nullptr || !palette->window->visible || area == nullptr || area->buddy == nullptr)
        return;
    OktWindowRecord* window = area->OwnerWindow();
    // The area's buddy can be of another class, so the cast is checked and anything but a
    // thumbnail list is left alone.
    auto* list = dynamic_cast<CThumbListLumarti*>(area->buddy);
    if (window == nullptr || list == nullptr)
        return;
    list->DrawStaleRows(window, area->bounds);
}
