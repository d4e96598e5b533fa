// layers/scale_floater_dialog.cpp: the Scale dialog (96) and the frame
// drawn over the selected floaters while it is open, whose corners and edges
// the user drags in the picture to set the percentages.
#include "layers/scale_floater.h"

#include <algorithm>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/number_text.h"
#include "toolkit/system_services.h"

namespace {

// Runs the dialog's event loop and keeps the two number fields, g_scale_percent and g_scale_frame
// in step. Typing goes from field to percentage to frame; a drag goes the other way, from frame to
// percentage to fields. Because the frame is drawn by inversion, a change of its points is
// bracketed by a draw at the old place and one at the new. ScaleDialog owns the open dialog and
// erases the frame on leaving; on OK it is closed first, then the floaters are scaled and the
// command is recorded.
enum : int16_t {
    kScaleItemFirstLabel = 7,
    kScaleItemLastLabel = 10,
};

// The document the frame is drawn over while the dialog is open.
DocumentRecord* g_frame_document = nullptr;

void scale_dialog_visit_union(FloaterRecord* floater, void* context)
{
    auto* u = static_cast<OktRect*>(context);
    const OktRect& b = floater->bounds;
    // An empty union is replaced, not widened; otherwise the zero rectangle the caller starts from
    // would pull the picture's origin into the result. With (top 10, left 20, bottom 30, right 50)
    // first and (5, 40, 25, 90) next, the union becomes (5, 20, 30, 90).
    if (u->right <= u->left || u->bottom <= u->top) {
        *u = b;
        return;
    }
    u->top = std::min(u->top, b.top);
    u->left = std::min(u->left, b.left);
    u->bottom = std::max(u->bottom, b.bottom);
    u->right = std::max(u->right, b.right);
}

// After the document window is redrawn the frame is drawn again over it.
void redraw_scale_frame_proc(OktEventRecord*)
{
    // Draws directly and leaves frame_drawn_ alone: the redraw has painted over the frame, so one
    // inversion brings back the state the flag already records.
    if (g_frame_document != nullptr)
        draw_scale_frame(g_frame_document, g_scale_frame);
}

void set_check(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

bool is_checked(OktDialogRecord* dialog, int16_t item)
{
    OktControl* control = dialog_item_control(dialog, item);
    return control != nullptr && OktGetControlValue(control) != 0;
}

void show_percent(OktDialogRecord* dialog, int16_t item, float value)
{
    set_item_text_fixed1(dialog_item_handle(dialog, item), double(value));
}

ScaleFramePoint window_to_frame_point(DocumentRecord* document, OktPoint window_point)
{
    // The mapping yields 16.16 values: 98304 becomes 1.5, so fractions of a picture pixel survive
    // into the drag arithmetic.
    const FixedPoint p = picture_window_point_to_fixed(*document, window_point);
    return ScaleFramePoint{double(p.x) / 65536.0, double(p.y) / 65536.0};
}

// Closes the dialog and gives back the menus and the keyboard on every way out.
class ScaleDialog {
  public:
    ScaleDialog(OktDialogRecord* dialog, DocumentRecord* document) : dialog_(dialog), document_(document) {}
    ~ScaleDialog() { close(); }
    ScaleDialog(const ScaleDialog&) = delete;
    ScaleDialog& operator=(const ScaleDialog&) = delete;
    void roman() { switched_ = keyboard_script_to_roman(saved_script_); }
    // OK calls this before scaling and the destructor calls it again on return; the null dialog_
    // makes the second call do nothing.
    void close()
    {
        if (dialog_ == nullptr)
            return;
        OktDisposeDialog(dialog_);
        dialog_ = nullptr;
        disable_menus_for_modal(false);
        // The frame goes away by a second inversion, so g_scale_frame must still hold the points
        // it was last drawn with.
        if (frame_drawn_)
            draw_scale_frame(document_, g_scale_frame);
        frame_drawn_ = false;
        g_frame_document = nullptr;
        if (switched_)
            keyboard_script_restore(saved_script_);
        switched_ = false;
    }
    void draw_frame()
    {
        draw_scale_frame(document_, g_scale_frame);
        frame_drawn_ = !frame_drawn_;
    }

  private:
    OktDialogRecord* dialog_;
    DocumentRecord* document_;
    int16_t saved_script_ = 0;
    bool switched_ = false;
    // Parity of the inversions made through draw_frame; close erases only when it is true.
    bool frame_drawn_ = false;
};

// A percentage typed into item 3 or 4: from 0.1 to 1000 it moves the frame's
// corners about their mean, the other following under constrain.
void percent_typed(OktDialogRecord* dialog, ScaleDialog& frame, int16_t item)
{
    const double value = dialog_item_get_real(dialog_item_handle(dialog, item));
    // The negated range test turns a NaN away too. A number out of range leaves the percentages
    // and the frame as they were.
    if (!(value >= kScalePercentMinimum && value <= kScalePercentMaximum))
        return;
    // The old pair is kept because each axis of the frame is scaled by new / old: if 5 and then 50
    // arrive after 100, the factors are 0.05 and 10, together 0.5.
    const ScalePercent old = g_scale_percent;
    const bool constrain = is_checked(dialog, kScaleItemConstrain);
    if (item == kScaleItemHorizontal || constrain)
        g_scale_percent.h = float(value);
    if (item == kScaleItemVertical || constrain)
        g_scale_percent.v = float(value);
    if (constrain)
        show_percent(dialog, item == kScaleItemHorizontal ? kScaleItemVertical : kScaleItemHorizontal,
                     float(value));
    // Must come before the points change, since it inverts the old outline away.
    frame.draw_frame();
    rescale_scale_frame(&g_scale_frame, old.h, g_scale_percent.h, old.v, g_scale_percent.v);
    frame.draw_frame();
}

// A press on one of the frame's points drags it until the release.
void drag_frame(OktDialogRecord* dialog, ScaleDialog& frame, DocumentRecord* document, double ratio,
                OktPoint window_point)
{
    const int16_t handle = scale_frame_handle_at(document, g_scale_frame, window_point);
    if (handle == kScaleHandleNone)
        return;
    ScaleFrameDrag drag;
    // The drag gets the ratio taken at opening, not that of the current frame, and the check boxes
    // as they stand at the press.
    scale_frame_drag_begin(&drag, g_scale_frame, handle, window_to_frame_point(document, window_point),
                           g_scale_percent, ratio, is_checked(dialog, kScaleItemConstrain),
                           is_checked(dialog, kScaleItemSymmetric));
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &point, &kind);
        if (kind != kTrackMouseMoved)
            break;
        frame.draw_frame();
        scale_frame_drag_move(&drag, &g_scale_frame, window_to_frame_point(document, point));
        frame.draw_frame();
    }
    // The percentages are worked out once, after the release; during the drag the fields keep
    // their earlier values.
    scale_frame_drag_end(drag, g_scale_frame, &g_scale_percent);
    show_percent(dialog, kScaleItemHorizontal, g_scale_percent.h);
    show_percent(dialog, kScaleItemVertical, g_scale_percent.v);
    OktSelectDialogItemText(dialog, kScaleItemHorizontal, 0, 32767);
}

// A mouse-down in the content of the document window.
bool in_document_content(DocumentRecord* document, const OktEventRecord& event, OktPoint* window_point)
{
    if (event.what != kOktMouseDown || document->window == nullptr)
        return false;
    OktWindowRecord* window = nullptr;
    if (OktFindWindow(event.where, &window) != kOktInContent || window != document->window)
        return false;
    *window_point = OktGlobalToLocalIn(document->window, event.where);
    return true;
}

bool accept_percentages(OktDialogRecord* dialog)
{
    // Both fields must pass before either percentage is written, so a refused OK leaves
    // g_scale_percent unchanged. Reading the text again makes the numbers in the fields the ones
    // applied, in place of what a drag computed.
    double h = 0.0, v = 0.0;
    if (!dialog_item_get_real_in_range(dialog_item_handle(dialog, kScaleItemHorizontal), &h,
                                       kScalePercentMinimum, kScalePercentMaximum) ||
        !dialog_item_get_real_in_range(dialog_item_handle(dialog, kScaleItemVertical), &v,
                                       kScalePercentMinimum, kScalePercentMaximum))
        return false;
    g_scale_percent.h = float(h);
    g_scale_percent.v = float(v);
    return true;
}

} // namespace

bool scale_dialog()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    OktDialogRecord* dialog = open_dialog(kDialogScale, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // From here on every return closes the dialog through the destructor; the returns above have
    // nothing open to give back.
    ScaleDialog frame(dialog, document);
    g_scale_percent = ScalePercent{};
    show_percent(dialog, kScaleItemHorizontal, g_scale_percent.h);
    show_percent(dialog, kScaleItemVertical, g_scale_percent.v);
    set_check(dialog, kScaleItemConstrain, true);
    set_check(dialog, kScaleItemSymmetric, true);
    OktSelectDialogItemText(dialog, kScaleItemHorizontal, 0, 32767);
    OktInitCursor();
    OktShowWindow(dialog);

    OktRect bounds{};
    refresh_selected_bounds();
    for_each_selected_floater(scale_dialog_visit_union, &bounds);
    init_scale_frame(bounds, &g_scale_frame);
    const double ratio = scale_frame_ratio(g_scale_frame);
    g_frame_document = document;
    frame.draw_frame();
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    frame.roman();
    plat_set_window_user_data(OktGetWindowHWND(dialog), uint32_t(kScaleFrameMarker));

    for (;;) {
        OktSetPort(OktGetDialogPort(dialog));
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            // Nothing pending: sleep a tick; an idle hook that says stop cancels.
            if (!OktWaitForInput(1))
                return false;
            continue;
        }
        OktPoint window_point{};
        if (!OktIsDialogEvent(&event)) {
            // A press in the document's content is taken here and never reaches the general
            // dispatch; other events outside the dialog do.
            if (in_document_content(document, event, &window_point)) {
                drag_frame(dialog, frame, document, ratio, window_point);
                continue;
            }
            if (!modal_event_dispatch(&event, dialog, nullptr, redraw_scale_frame_proc))
                return false;
            continue;
        }
        const int16_t item = modal_dialog_item_hit(dialog, &event);
        switch (item) {
        case kItemOk:
            // A refused number leaves the switch, not the loop, so the dialog stays open.
            if (!accept_percentages(dialog))
                break;
            // Closed before the scaling, since inverting the frame over changed pixels would leave
            // marks instead of erasing it.
            frame.close();
            apply_scale_to_selected();
            rebuild_channel_list();
            update_ui_for_current_floater(1);
            record_scale_selection(g_scale_percent.h, g_scale_percent.v);
            return true;
        case kItemCancel:
            return false;
        case kScaleItemHorizontal:
        case kScaleItemVertical:
            percent_typed(dialog, frame, item);
            break;
        case kScaleItemConstrain:
        case kScaleItemSymmetric:
            // Only the box changes: percentages typed apart stay apart until a number is next
            // typed under constrain.
            set_check(dialog, item, !is_checked(dialog, item));
            break;
        default:
            // Odd labels belong to the horizontal field and even ones to the vertical: 7 and 9
            // select item 3, 8 and 10 select item 4.
            if (item >= kScaleItemFirstLabel && item <= kScaleItemLastLabel)
                OktSelectDialogItemText(dialog, (item % 2) != 0 ? kScaleItemHorizontal : kScaleItemVertical,
                                        0, 32767);
            break;
        }
    }
}
