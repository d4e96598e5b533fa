// palettes/rect_program_object.cpp: the program-drawn area.
#include "palettes/rect_program_object.h"

#include <cstdlib>

#include "palettes/palette_area_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "shell/alerts.h"

namespace {

constexpr uint32_t kBlankArea = 0x00FFFFFF;
constexpr int16_t kPictureFailedMessage = 11;

// `seen` keeps the very first click from being compared with the zeroed point and time.
struct LastClick {
    bool seen = false;
    OktPoint point{};
    uint32_t when = 0;
};
LastClick g_last_click;

// A blank map of the bounds' size for the procedures to paint.
PixelMapHandle blank_map(const OktRect& bounds)
{
    // The height goes in first, then the width: bounds from top 10 to bottom 40 and left 0 to
    // right 100 give a map 30 high and 100 wide. A failed allocation is returned as null, which
    // Draw copes with.
    PixelMapHandle made =
        pixmap_new(int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left));
    if (made != nullptr) {
        OktRect all{};
        pixmap_get_bounds(made, &all);
        pixmap_fill_rect(made, &all, kBlankArea);
    }
    return made;
}

} // namespace

// The times are subtracted unsigned, so the gap stays right when the tick counter wraps. After a
// click at tick 100, one at 115 is still a double click and one at 116 is not. The record is
// replaced even after a double click, so clicks at 100, 110 and 120 on one spot make both the
// second and the third count as double.
bool program_area_double_click(OktPoint point, uint32_t when)
{
    const bool twice = g_last_click.seen &&
                       when - g_last_click.when <= rect_program_object::kDoubleClickTicks &&
                       std::abs(point.h - g_last_click.point.h) < rect_program_object::kDoubleClickSlop &&
                       std::abs(point.v - g_last_click.point.v) < rect_program_object::kDoubleClickSlop;
    g_last_click = LastClick{true, point, when};
    return twice;
}

rect_program_object::rect_program_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    picture_id = cursor.s16();
    program_word = cursor.s16();
    kept_4 = cursor.u8();
    kept_5 = cursor.u8();
    disabled = cursor.u8();
    kept_7 = cursor.u8();
    cursor.counted(text, sizeof text);
    cursor.counted(command_name, sizeof command_name);
    cursor.counted(state_name, sizeof state_name);
    cursor.counted(draw_name, sizeof draw_name);
    // The picture id chooses where the map comes from. Drawing and clicking look at program_word
    // instead, so the two may differ.
    if (picture_id == kProgramDrawn) {
        map = blank_map(bounds);
    } else {
        map = fetch_palette_picture(kAreaPictureType, picture_id, owner, false);
        if (map == nullptr) {
            alert_message(kPictureFailedMessage);
            return; // stays unbound
        }
    }
    BindState(true);
}

// Nothing is bound here; picture_id and program_word keep their default of -1, which marks the
// area as program-drawn.
rect_program_object::rect_program_object(const PaletteLayerSource& source) : palette_obj(source)
{
    map = blank_map(bounds);
}

rect_program_object::~rect_program_object()
{
    OktDisposeHandle(map);
}

void rect_program_object::WritePayload(PaletteWriteCursor& out) const
{
    // The id that was read is not written back, so an area read again from this payload starts
    // with a blank map. The order must match the cursor constructor: 8 bytes of numbers, then the
    // four names filling the rest of the 264.
    out.s16(kProgramDrawn);
    out.s16(program_word);
    out.u8(kept_4);
    out.u8(kept_5);
    out.u8(disabled);
    out.u8(kept_7);
    out.counted(text, sizeof text);
    out.counted(command_name, sizeof command_name);
    out.counted(state_name, sizeof state_name);
    out.counted(draw_name, sizeof draw_name);
}

// The background pass and an area outside the clip draw nothing. In the window pass the procedure
// gets the full bounds. In the off-screen pass it paints into the map first, and the part under
// the clip is then copied across, or blended if disabled.
bool rect_program_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    OktRect source{};
    OktRect destination{};
    if (pass == kPassBackground || !area_under_clip(bounds, clip, &source, &destination))
        return false;
    const RectProgramDrawProc draw = rect_program_draw_proc(draw_name);
    if (pass == kPassWindow) {
        if (disabled)
            return false;
        if (draw != nullptr)
            draw(map, bounds, kPassWindow);
        return true;
    }
    // Areas with this flag report success without touching the off-screen map.
    if (flags & kObjProgramDrawn)
        return true;
    // The map is null when the picture fetch or the allocation failed; the area is then blanked so
    // no stale pixels stay.
    if (map == nullptr) {
        pixmap_fill_rect(offscreen, &destination, kBlankArea);
        return true;
    }
    // A program-drawn area hands its procedure the rectangle in map coordinates; other areas hand
    // over the off-screen one.
    if (draw != nullptr)
        draw(map, program_word == kProgramDrawn ? source : destination, kPassOffscreen);
    else if (program_word == kProgramDrawn)
        pixmap_fill_rect(offscreen, &destination, kBlankArea);
    if (disabled)
        pixmap_blend_rect(map, &source, offscreen, &destination, kDisabledWeight);
    else
        pixmap_copy_rect(map, &source, offscreen, &destination);
    return true;
}

bool rect_program_object::TrackClick(const OktEventRecord& event)
{
    if (disabled)
        return false;
    palette_object_send_command();
    OktPoint now{};
    OktGetMouse(&now);
    // The click is recorded before program_word is tested, so a click on an area without click
    // procedures still counts as the first half of a double click.
    const bool twice = program_area_double_click(now, event.when);
    if (program_word != kProgramDrawn)
        return false;
    if (twice) {
        if (RectProgramDoubleClickProc second = rect_program_click_proc2(command_name))
            second();
        // A double click reports false even when its procedure ran, and the single-click procedure
        // is skipped.
        return false;
    }
    const PaletteClickProc click = rect_program_click_proc(command_name);
    return click != nullptr && click(this, event);
}

// The area moves with its anchor but keeps its size, so the map made at construction still fits
// the bounds.
void rect_program_object::Resize(int16_t dh, int16_t dv)
{
    const OktPoint move = moving_anchor_offset(flags, dh, dv);
    OktOffsetRect(&bounds, move.h, move.v);
    draw_rect = bounds;
}

void rect_program_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void rect_program_object::SetEnabled(bool enabled, bool mode)
{
    if (store_disabled(disabled, enabled))
        Redraw(mode);
}

// The value is dropped here and in the three setters below. The change matters just as a reason to
// redraw, which lets the draw procedure paint again.
void rect_program_object::SetOnOff(bool /*on*/, bool mode)
{
    Redraw(mode);
}

void rect_program_object::SetIndexValue(int16_t /*value*/, bool mode)
{
    Redraw(mode);
}

void rect_program_object::SetFixedValue(OktFixed /*value*/, bool mode)
{
    Redraw(mode);
}

void rect_program_object::SetText(const uint8_t* /*text*/, bool mode)
{
    Redraw(mode);
}
