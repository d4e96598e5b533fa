// palettes/quickdraw_rect_object.cpp: the hosted area.
#include "palettes/quickdraw_rect_object.h"

#include "palettes/list_buddy.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_layout_services.h"
#include "palettes/palette_windows.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"

// Two bytes of handler word and four 64-byte names make the 258 bytes of kPayloadSize. The names
// are read before the buddy factory and BindState are given the object, since BindState looks the
// state up by state_name.
quickdraw_rect_object::quickdraw_rect_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    handler_word = cursor.s16();
    cursor.counted(text, sizeof text);
    cursor.counted(click_name, sizeof click_name);
    cursor.counted(state_name, sizeof state_name);
    cursor.counted(draw_name, sizeof draw_name);
    buddy = make_palette_buddy(this);
    BindState(true);
}

// An object built from a layer gets no buddy and is not bound to a state here.
quickdraw_rect_object::quickdraw_rect_object(const PaletteLayerSource& source) : palette_obj(source) {}

quickdraw_rect_object::~quickdraw_rect_object()
{
    // The buddy has this one owner; the deleted copy constructor keeps a second object from
    // freeing it again.
    delete buddy;
}

void quickdraw_rect_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(handler_word);
    out.counted(text, sizeof text);
    out.counted(click_name, sizeof click_name);
    out.counted(state_name, sizeof state_name);
    out.counted(draw_name, sizeof draw_name);
}

bool quickdraw_rect_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    OktWindowRecord* window = OwnerWindow();
    // The intersection serves only as a test; the drawing below is clipped to the whole of clip.
    if (pass != kPassWindow || window == nullptr || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    OktSetPort(window);
    OktRegion* saved = OktNewRgn();
    // The window's own clip is saved before it is replaced and put back after drawing, so the
    // narrower clip does not outlast this call.
    OktGetClip(saved);
    OktClipRect(&clip);
    // A hosted control takes precedence; the state's draw procedure is looked up only without one.
    if (buddy != nullptr)
        buddy->Draw(window, bounds);
    else if (QuickdrawRectDrawProc draw = quickdraw_rect_draw_proc(draw_name))
        draw(this, clip);
    OktSetClip(saved);
    OktDisposeRgn(saved);
    return true;
}

bool quickdraw_rect_object::TrackClick(const OktEventRecord& event)
{
    palette_object_send_command();
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return false;
    const OktPoint local = OktGlobalToLocalIn(window, event.where);
    // Tested before the buddy and the click procedure, so neither sees clicks on the size handle.
    // With a bottom of 100, rows 98 and below belong to the handle.
    if (local.v >= bounds.bottom - kSizeHandleRows) {
        palette_size_drag(this, event);
        return true;
    }
    if (buddy != nullptr)
        return buddy->Click(window, bounds, local, event.when, event.modifiers);
    if (handler_word != kStateClicks)
        return false;
    const PaletteClickProc click = quickdraw_rect_click_proc(click_name);
    // A name with no click procedure leaves the click unhandled.
    return click != nullptr && click(this, event);
}

void quickdraw_rect_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    // The buddy is given the same amounts after the base class has applied them to the object.
    if (buddy != nullptr)
        buddy->MoveBy(dh, dv);
}

void quickdraw_rect_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}
