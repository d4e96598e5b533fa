// palettes/drop_down_popup.cpp: the one pop-up window the selectors share:
// opening a selector's list in it, placing it by the box, and what a click,
// a resize or a deactivation there does.
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_content_port.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/screen_constrain.h"
#include "shell/window_object.h"

namespace {

// PopUp stores the control in refCon only after SetWindow has made the list, so this answers null
// for a list whose refCon is still zero.
CDropDownListControl* control_of(const OktList* list)
{
    return reinterpret_cast<CDropDownListControl*>(list->refCon);
}

// The cell data and its length are ignored: a cell is drawn by the control from its own cell
// array, with the list supplying only the rectangle, the position and the selected state.
void drop_down_cell_proc(int16_t message, bool selected, const OktRect* cell_rect, OktCell cell,
                         const uint8_t* /*data*/, int16_t /*length*/, OktList* list)
{
    switch (message) {
    case kOktListDrawMsg:
        if (CDropDownListControl* control = control_of(list))
            control->DrawCellContents(selected, *cell_rect, cell);
        return;
    case kOktListCloseMsg:
        // Sent as the list is disposed of; the keyboard focus goes back to the frame window.
        focus_frame_window();
        return;
    default:
        return;
    }
}

OktRect offset_rect(const OktRect& r, int16_t dv, int16_t dh)
{
    return OktRect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

} // namespace

OktPoint local_to_global(OktWindowRecord* window, OktPoint local)
{
    // OktLocalToGlobal converts from the current port, so the window has to be the port during the
    // call.
    PalettePortScope scope(window);
    OktLocalToGlobal(&local);
    return local;
}

int16_t register_drop_down_list_definition()
{
    // The static initializer registers the procedure on the first call alone; later calls just
    // answer the id.
    static const bool registered = (OktSetListDefProc(kDropDownListDefinition, &drop_down_cell_proc), true);
    (void)registered;
    return kDropDownListDefinition;
}

OktWindowRecord* drop_down_popup_window()
{
    return popup_window_object != nullptr ? popup_window : nullptr;
}

CSelectorWindow* drop_down_shown_control()
{
    if (popup_window_object == nullptr)
        return nullptr;
    // The cast answers null when the window's owner is some other kind of object, so callers need
    // one null test for both cases.
    return dynamic_cast<CSelectorWindow*>(
        window_object_owner_from_ref_value(popup_window_object->saved_ref_value));
}

void show_in_drop_down_popup(CSelectorWindow* control)
{
    // The outgoing list is disposed of while the reference value still names its control. When a
    // control replaces itself, this drops its own old list, so it must run before SetWindow makes
    // the new one.
    if (auto* previous = dynamic_cast<CDropDownListControl*>(drop_down_shown_control()))
        previous->DisposeList();
    if (popup_window_object != nullptr)
        popup_window_object->saved_ref_value = control != nullptr ? control->ref_value() : 0;
}

// Hides the window and cuts its link to the control, but leaves the control's list and its shown
// flag alone; callers clear the flag themselves.
void close_drop_down_popup()
{
    if (OktWindowRecord* window = drop_down_popup_window())
        OktHideWindow(window);
    if (popup_window_object != nullptr) {
        popup_window_object->saved_ref_value = 0;
        popup_window_object->owner_data = 0;
    }
}

// Tries below the box, then to its right, then to its left. Take a box from (100, 950) to (130,
// 980), top and left first, and a size 200 high and 120 wide. The first try is top 133, left 953.
// If constrain pulls that to top 100, left 880, it covers the box; moved right by 30 and pulled
// back to 880 it still does, so the result runs from left 827 to right 947.
OktRect place_drop_down(const OktRect& box, OktPoint size, void (*constrain)(OktRect*))
{
    const int16_t top = int16_t(box.bottom + 3), left = int16_t(box.left + 3);
    OktRect r{top, left, int16_t(top + size.v), int16_t(left + size.h)};
    constrain(&r);
    if (r.top >= box.bottom)
        return r;
    r = offset_rect(r, 0, int16_t(box.right - box.left));
    constrain(&r);
    if (r.left >= box.right)
        return r;
    // The last resort is not constrained again, since that could push it back over the box.
    const int16_t right = int16_t(box.left - 3);
    return OktRect{r.top, int16_t(right - size.h), r.bottom, right};
}

// The list takes its size from fields set beforehand: the list rectangle, cell size, columns and
// data rows. list_ is overwritten, so an earlier list must be gone by now.
void CDropDownListControl::SetWindow(OktWindowRecord* window)
{
    window_ = window;
    if (window == nullptr)
        return;
    const OktRect no_data{0, 0, 0, 0};
    list_ = OktLNew(&list_rect_, &no_data, OktPoint{int16_t(cell_height_), int16_t(cell_width_)},
                    list_def_id_, window, false, true, false, true);
    if (list_ == nullptr)
        return;
    OktLAddColumn(columns_, 0, list_);
    OktLAddRow(data_rows_, 0, list_);
}

void CDropDownListControl::DisposeList()
{
    if (list_ == nullptr)
        return;
    // The field is cleared before the dispose call, whose close message moves the focus, so code
    // reached from there finds no list.
    OktList* list = list_;
    list_ = nullptr;
    OktLDispose(list);
}

void CDropDownListControl::PopUp(OktPoint box_top_left, OktPoint box_bottom_right)
{
    OktWindowRecord* window = drop_down_popup_window();
    if (window == nullptr)
        return;
    // Comes first because the rows, the current cell's position and the layout below are worked
    // out from the geometry fields.
    LoadGeometry();
    list_shown_ = 1;
    // Rounds up: 10 cells in 4 columns give 13 / 4 = 3 rows. columns_ must not be zero.
    data_rows_ = int16_t((cell_count_ + columns_ - 1) / columns_);
    if (view_mode_ == kViewModeGrid)
        data_rows_ = grid_data_rows(cell_count_, columns_, metrics(kViewModeGrid).visible_rows);
    // Index to row and column: cell 9 in 4 columns is row 2, column 1. Click does the reverse.
    const OktCell current{int16_t(current_cell_ / columns_), int16_t(current_cell_ % columns_)};

    show_in_drop_down_popup(this);
    SetWindow(window);
    if (list_ == nullptr) {
        close_drop_down_popup();
        list_shown_ = 0;
        return;
    }
    list_->refCon = reinterpret_cast<intptr_t>(this);
    // Drawing stays off while the selection and scroll position are set, so the list is not
    // painted in between.
    OktLSetDrawingMode(false, list_);
    list_->selFlags = kOktLOnlyOne;
    if (cell_count_ > 0)
        OktLSetSelect(true, current, list_);
    OktLScroll(current.v, 0, list_);
    OktLSetDrawingMode(true, list_);

    const DropDownLayout layout = drop_down_layout_for_list(list_rect_, kPaletteVScrollWidth);
    const OktRect box{box_top_left.v, box_top_left.h, box_bottom_right.v, box_bottom_right.h};
    const OktRect at = place_drop_down(box, layout.window_size, &constrain_rect_to_screens);
    OktSizeWindow(window, layout.window_size.h, layout.window_size.v, false);
    OktMoveWindow(window, at.left, at.top, true);
    OktShowWindow(window);
    OktSelectWindow(window);
    redraw_window_object(window);
}

// The point is local to the pop-up. The size box and view button are tested before the cells, and
// a drag out of the window is tried before an ordinary selection.
void CDropDownListControl::Click(OktEventRecord* event)
{
    if (list_ == nullptr || window_ == nullptr)
        return;
    const OktPoint local = event->where;
    if (OktPtInRect(local, &size_box_)) {
        TrackResize(local);
        return;
    }
    if (OktPtInRect(local, &view_button_) && view_menu_ != nullptr) {
        ShowViewMenu();
        return;
    }
    const int16_t cell = CellAt(local);
    if (cell >= 0) {
        // TrackDragOut wants a global point; the copy leaves the caller's event local for
        // OktLClick below.
        OktEventRecord global = *event;
        global.where = local_to_global(window_, local);
        if (TrackDragOut(global, nullptr, cell))
            return;
    }
    OktLClick(local, event->modifiers, list_);
    // A click outside the cells, as in the scroll bar, leaves the pop-up open. list_ is tested
    // again because it can be disposed of while the click is tracked.
    if (cell < 0 || list_ == nullptr)
        return;
    OktCell chosen{0, 0};
    if (!OktLGetSelect(true, &chosen, list_))
        return;
    current_cell_ = int16_t(columns_ * chosen.v + chosen.h);
    ChooseCurrent();
}

// The list itself is kept here; it goes at deactivation or when the next control is shown.
void CDropDownListControl::ChooseCurrent()
{
    if (OktWindowRecord* window = drop_down_popup_window())
        OktHideWindow(window);
    list_shown_ = 0;
    SyncSelection();
}

void CDropDownListControl::Activate(OktEventRecord* event)
{
    if ((event->modifiers & kOktActiveFlag) != 0)
        return;
    list_shown_ = 0;
    DisposeList();
}

// Grows or shrinks the list by one cell height at a time while the button is down, keeping the
// width. With a start height of 200, a grab at 195 and the pointer at 235, the target is 240; a
// step of 32 fits once, and the remaining 8 wait for more movement.
void CDropDownListControl::TrackResize(OktPoint local)
{
    OktSetMouseCapture(true);
    const int16_t start_height = int16_t(window_->portRect.bottom - window_->portRect.top);
    const int16_t width = int16_t(window_->portRect.right - window_->portRect.left);
    const int16_t step = int16_t(cell_height_);
    int16_t height = start_height;
    while (OktStillDown() && step > 0 && list_ != nullptr) {
        OktPoint mouse{};
        OktGetMouse(&mouse);
        int16_t target = int16_t(start_height + mouse.v - local.v);
        if (target < 100)
            target = 100;
        const int16_t visible = int16_t(list_->visible.bottom - list_->visible.top);
        // At least one row stays in view, and the list stops growing once all data rows are
        // visible.
        if (height - target >= step && visible > 1)
            list_rect_.bottom = int16_t(list_rect_.bottom - step);
        else if (target - height >= step && visible < data_rows_)
            list_rect_.bottom = int16_t(list_rect_.bottom + step);
        else {
            OktWaitForInput(1);
            continue;
        }
        const DropDownLayout layout = drop_down_layout_for_list(list_rect_, kPaletteVScrollWidth);
        size_box_ = layout.size_box;
        height = layout.window_size.v;
        OktSizeWindow(window_, width, height, true);
        OktLSize(int16_t(list_rect_.right - list_rect_.left), int16_t(list_rect_.bottom - list_rect_.top),
                 list_);
        redraw_window_object(window_);
    }
    OktSetMouseCapture(false);
    SaveGeometry();
}
