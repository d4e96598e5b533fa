// Drawing a palette window's objects: the off-screen passes composed once in
// the shared scratch map and copied to the window, then the pass straight
// into the window, then the frame.
#include "palettes/palette_obj.h"

#include "palettes/palette_content.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/pixmap.h"
#include "shell/front_document.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kSkipOffscreen = 0x1;

int16_t height_of(const OktRect& r)
{
    return int16_t(r.bottom - r.top);
}

int16_t width_of(const OktRect& r)
{
    return int16_t(r.right - r.left);
}

void paint_button_face(const OktRect& rect)
{
    set_fore_color_rgb(kPaletteButtonFaceColor);
    OktPaintRect(&rect);
}

// The union of the bounds of the list the palette shows now: its current
// state's, or its base list without a state record.
OktRect shown_list_bounds(const PaletteRecord& palette)
{
    const TQueue& list =
        palette.current_state_record != nullptr ? palette.current_state_record->objects : palette.objects;
    OktRect area{};
    bool any = false;
    for_each_in_added_order<palette_obj>(list, [&](palette_obj* object) {
        if (any)
            OktUnionRect(&area, &object->bounds, &area);
        else
            area = object->bounds;
        any = true;
    });
    return area;
}

// Pass 2 into the scratch map over `part`, copied to the window when any
// object drew; the button face where none did. The pattern's phases are the
// part's own place in the window, so that a partial update continues the
// pattern of the whole.
void compose_offscreen(const PaletteRecord& palette, PixelMapHandle scratch, const OktRect& part)
{
    OktClipRect(&part);
    bool drew = false;
    if (scratch != nullptr) {
        draw_palette_pattern(scratch, part.top, part.left);
        for_each_shown_object(palette, [&](palette_obj* object) {
            drew = object->Draw(scratch, part, kPassOffscreen) || drew;
        });
    }
    if (drew)
        pixmap_draw(scratch, &part);
    else
        paint_button_face(part);
}

// Pass 3, each object clipped to its draw rect within the content part (a
// scroll bar, which lies outside the content, within the whole area).
void draw_window_pass(const PaletteRecord& palette, PixelMapHandle scratch, const OktRect& part,
                      const OktRect& area)
{
    for_each_shown_object(palette, [&](palette_obj* object) {
        const OktRect& limit = object->type == kScrollBarObject ? area : part;
        OktRect clip{};
        if (!OktSectRect(&object->draw_rect, &limit, &clip))
            return;
        OktClipRect(&clip);
        object->Draw(scratch, clip, kPassWindow);
    });
}

void draw_halves(PaletteRecord* palette, const OktRect& area)
{
    const auto middle = int16_t(area.top + height_of(area) / 2);
    const OktRect upper{area.top, area.left, middle, area.right};
    const OktRect lower{middle, area.left, area.bottom, area.right};
    draw_palette_objects(palette, &upper, 0);
    draw_palette_objects(palette, &lower, 0);
}

} // namespace

void draw_palette_objects(PaletteRecord* palette, const OktRect* rect, int16_t flags)
{
    if (palette == nullptr || palette->window == nullptr || !palette->window->visible)
        return;
    if (palette->current_state != 0 && palette->current_state_record == nullptr)
        return;
    OktWindowRecord* window = palette->window;
    PalettePortScope scope(window);
    OktRect area = rect != nullptr ? *rect : window->portRect;
    if (window == front_document_window() && area == window->portRect)
        area = shown_list_bounds(*palette);
    OktRect content{};
    palette_content_rect(palette, &content);
    OktRect part{};
    const bool meets = OktSectRect(&content, &area, &part);

    PixelMapHandle scratch = nullptr;
    if (meets && (flags & kSkipOffscreen) == 0) {
        scratch = pixmap_scratch_acquire(height_of(part), width_of(part));
        // Without the scratch map the area is drawn in halves, each of which
        // may find it; a single row that cannot have it goes without.
        if (scratch == nullptr && height_of(area) > 1) {
            draw_halves(palette, area);
            return;
        }
        compose_offscreen(*palette, scratch, part);
    }
    draw_window_pass(*palette, scratch, part, area);
    if (scratch != nullptr)
        pixmap_scratch_release();
    draw_palette_frame(*palette, area, content);
}
