/*
 * Places dialogs and windows on the main screen. The open functions build on each other:
 * open_and_show_dialog calls open_dialog, which calls open_dialog_at, and that creates the dialog
 * before it can measure and move it. The two position functions are plain arithmetic on the
 * rectangles and sizes they are given; their callers fetch the screen and menu bar height at each
 * call.
 */
#include "shell/dialog_placement.h"

#include <algorithm>

#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_windows.h"
#include "toolkit/system_services.h"

namespace {

OktRect main_screen()
{
    return OktGetMainDevice()->gdRect;
}

int32_t rect_width(const OktRect& r)
{
    return int32_t(r.right) - r.left;
}

int32_t rect_height(const OktRect& r)
{
    return int32_t(r.bottom) - r.top;
}

} // namespace

OktPoint dialog_position_at(const OktRect& screen, int16_t menu_bar_height, int16_t width, int16_t height,
                            int16_t percent)
{
    const int32_t free_top = int32_t(screen.top) + menu_bar_height;
    const int32_t free_height = int32_t(screen.bottom) - free_top;
    const int32_t h = screen.left + (rect_width(screen) - width) / 2;
    // `percent` divides the height left over below the menu bar: 0 puts the dialog right under the
    // bar, 100 at the screen's bottom. On a 1024 x 768 screen at (0, 0) with a 20-high bar, a 400
    // x 200 dialog at 50 gets h = 624 / 2 = 312 and v = 20 + 50 * 548 / 100 = 294.
    const int32_t v = free_top + percent * (free_height - height) / 100;
    return OktPoint{int16_t(v), int16_t(h)};
}

OktDialogRecord* open_dialog_at(int16_t id, void* storage, OktDialogRecord* behind, int16_t percent)
{
    OktDialogRecord* dialog = get_new_dialog(id, storage, behind);
    if (dialog == nullptr)
        return nullptr;
    // The size comes from the created dialog, since the caller gives only a template id.
    const OktRect& port = dialog->portRect;
    const OktPoint where = dialog_position_at(main_screen(), OktGetMBarHeight(), int16_t(rect_width(port)),
                                              int16_t(rect_height(port)), percent);
    OktMoveWindow(dialog, where.h, where.v, true);
    return dialog;
}

OktDialogRecord* open_dialog(int16_t id, void* storage, OktDialogRecord* behind)
{
    return open_dialog_at(id, storage, behind, 50);
}

OktDialogRecord* open_and_show_dialog(int16_t id, void* storage, OktDialogRecord* behind)
{
    OktDialogRecord* dialog = open_dialog(id, storage, behind);
    if (dialog == nullptr)
        return nullptr;
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    return dialog;
}

OktPoint clamp_window_position(const OktRect& desktop, int16_t menu_bar_height, int16_t width, int16_t height,
                               OktPoint wanted)
{
    int32_t h = std::min<int32_t>(wanted.h, int32_t(desktop.right) - width);
    int32_t v = std::min<int32_t>(wanted.v, int32_t(desktop.bottom) - height);
    // The left and top limits are applied last, so they win when a window is too large: 1200 wide
    // on a desktop ending at 1024 gives -176, then 0, and the top left corner stays in view.
    h = std::max<int32_t>(h, 0);
    v = std::max<int32_t>(v, menu_bar_height);
    return OktPoint{int16_t(v), int16_t(h)};
}

void move_window_clamped(OktWindowRecord* window, int16_t h, int16_t v)
{
    OktRect content{};
    OktGetWindowBounds(window, kOktContentRgn, &content);
    const OktPoint where =
        clamp_window_position(main_screen(), OktGetMBarHeight(), int16_t(rect_width(content)),
                              int16_t(rect_height(content)), OktPoint{v, h});
    OktMoveWindow(window, where.h, where.v, true);
}

// The outputs are ordered v, h, while move_window_clamped takes h, v.
void get_window_position(OktWindowRecord* window, int16_t* v, int16_t* h)
{
    OktRect content{};
    OktGetWindowBounds(window, kOktContentRgn, &content);
    const OktRect screen = main_screen();
    *v = int16_t(content.top - screen.top);
    *h = int16_t(content.left - screen.left);
}
