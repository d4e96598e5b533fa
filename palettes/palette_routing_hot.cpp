// The hot object: the hot-tracked palette object under the mouse.
#include "palettes/palette_obj.h"

#include "palettes/palette_window_callbacks.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"

namespace {

// Not owned: a deleted object stops being hot (forget_palette_object).
palette_obj* g_hot_object = nullptr;

} // namespace

palette_obj* hot_object()
{
    return g_hot_object;
}

// Changes the pointer without redrawing either object, unlike track_hot_object.
void set_hot_object(palette_obj* object)
{
    g_hot_object = object;
}

// A null or untracked object leaves the present hot object alone; palette_hover_idle is what
// clears it once the mouse has left.
void track_hot_object(palette_obj* object)
{
    if (!OktIsThemeActive() || object == nullptr || object == g_hot_object)
        return;
    if ((object->flags & kObjHotTracking) == 0)
        return;
    if (palette_obj* previous = g_hot_object) {
        // Cleared before the redraw, so that drawing code which asks hot_object() no longer finds
        // the old object hot.
        g_hot_object = nullptr;
        previous->Redraw(true);
    }
    g_hot_object = object;
    object->Redraw(true);
}

void palette_hover_idle(OktEventRecord* event)
{
    palette_obj* hot = g_hot_object;
    if (hot == nullptr || event == nullptr)
        return;
    OktWindowRecord* window = hot->OwnerWindow();
    // `where` is in global coordinates here and is converted for the hit test. A hidden window
    // ends the hot state even with the mouse in place.
    if (window != nullptr && window->visible && hot->HitTest(OktGlobalToLocalIn(window, event->where)))
        return;
    g_hot_object = nullptr;
    hot->Redraw(false);
}
