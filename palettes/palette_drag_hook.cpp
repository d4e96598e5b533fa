/*
 * Keeps the grabbed point of a dragged window under the mouse and changes the proposed rectangle
 * only when snap_palette_rect accepts the result. The grab offset lives in two globals from a
 * drag's first call until the call with `ended`, which must come before the next drag.
 */
#include "palettes/palette_drawing.h"

#include "palettes/palette_windows.h"
#include "platform/okt_windows.h"

int32_t g_palette_drag_offset_h = -1;
int32_t g_palette_drag_offset_v = -1;

void install_palette_drag_hook()
{
    OktSetDragWindowHook(&palette_drag_hook);
}

void palette_drag_hook(OktRect* proposed, OktPoint mouse, bool ended)
{
    if (ended) {
        g_palette_drag_offset_h = -1;
        g_palette_drag_offset_v = -1;
        return;
    }
    if (proposed == nullptr)
        return;
    if (g_palette_drag_offset_h == -1 && g_palette_drag_offset_v == -1) {
        g_palette_drag_offset_h = mouse.h - proposed->left;
        g_palette_drag_offset_v = mouse.v - proposed->top;
    }
    // The point grabbed stays under the mouse.
    const int16_t left = int16_t(mouse.h - g_palette_drag_offset_h);
    // Grabbed at 100 with the top at 80, the offset is 20; the mouse at 130 then puts the top at
    // 110.
    const int16_t top = int16_t(mouse.v - g_palette_drag_offset_v);
    OktRect placed{top, left, int16_t(top + proposed->bottom - proposed->top),
                   int16_t(left + proposed->right - proposed->left)};
    if (snap_palette_rect(&placed))
        *proposed = placed;
}
