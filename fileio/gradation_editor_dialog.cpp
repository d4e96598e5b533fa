// fileio/gradation_editor_dialog.cpp: Edit Gradient (dialog 32): the bar
// with its clicks, drags and keys, the bias slider, the colour-mode pop-up
// and the straight check box.
#include <memory>
#include <new>

#include "color/color_controls.h"
#include "color/current_colors.h"
#include "fileio/gradation_editor.h"
#include "materials/gradation.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// A single modal dialog edits the gradation held in gradation_editor_state(), while g_edit points
// at the window's own data for the drawing and click callbacks. The filter takes keys and presses
// on the bar first; presses on the other items come back through OktModalDialog to run_dialog.
// Either way the editor state is changed first and commit_change then stores it, refills the ramp
// and redraws. Work done in other windows while the dialog is up is noticed by comparing the
// primary colour and the gradation record with the values last seen. Cancel puts back a copy of
// the record taken before the first store.
constexpr int16_t kOutOfMemoryAlert = 11;
// Integer division gives 655, so a hundred steps make 65500, 36 short of the slider's full range
// of 0x10000.
constexpr OktFixed kBiasSliderStep = 0x10000 / 100;

// The open dialog and what it shows; null while closed.
struct GradEditDialog {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* slider = nullptr;
    PopupBinding popup{};
    OktRect bar_box{};
    // Owns the memory that map.baseAddr points to, one 32-bit value per pixel, so it must live as
    // long as the map is drawn from.
    std::unique_ptr<uint32_t[]> pixels;
    OktPixMap map{};
    // The primary colour the dialog has already dealt with; a different value in primary_slot
    // means a new pick.
    uint32_t seen_primary = 0;
    // Only compared by address here, to notice that another record has become the current one.
    const GradationHead* seen_record = nullptr;
    // These two flags mirror what is on screen, so that show_selection_controls shows, hides or
    // erases only on a real change.
    bool slider_shown = true;
    bool popup_shown = true;
};
// Points into the EditorWindow on the stack of edit_gradation_command, so it must be cleared
// before that object goes.
GradEditDialog* g_edit = nullptr;

void redraw_gradation_controls()
{
    redraw_state_objects(kStateGradPreview, true);
    redraw_state_objects(kStateLinearGrad, true);
    redraw_state_objects(kStateFillPreview, true);
}

void draw_bar()
{
    GradEditDialog* d = g_edit;
    if (d == nullptr || !d->pixels)
        return;
    // The bar is drawn into memory first and then copied to the dialog in one piece; bounds.right
    // and bounds.bottom are its width and height because the bounds start at 0,0.
    draw_gradation_editor_bar(d->pixels.get(), d->map.bounds.right, d->map.bounds.bottom);
    // The copy needs the dialog's port to be current, and the caller's port is put back
    // afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(d->dialog));
    OktCopyBits(&d->map, OktGetPortPixMap(OktGetDialogPort(d->dialog)), &d->map.bounds, &d->bar_box,
                kOktDitherCopy, nullptr);
    OktSetPort(saved);
    redraw_gradation_controls();
}

void draw_item(OktDialogRecord*, int16_t item)
{
    GradEditDialog* d = g_edit;
    if (d == nullptr)
        return;
    if (item == kGradEditItemBar) {
        draw_bar();
    } else if (item == kGradEditItemBias && d->slider != nullptr) {
        slider_sync(d->slider);
        slider_draw(d->slider, nullptr, d->slider->position);
    }
}

// Every change ends here: stored, the ramp and the bar rebuilt.
void commit_change()
{
    // The ramp is filled only after a good store. A failure of either is reported, and the bar is
    // still redrawn below.
    if (!store_edited_gradation() || !fill_gradation_ramp())
        (void)alert_message(kOutOfMemoryAlert);
    // The work that the flag asks for has just been done, so follow_outside_changes need not
    // repeat it.
    gradation_editor_state().changed = false;
    // The store may leave a different record current. Without this line follow_outside_changes
    // would take it for another gradation chosen by the user and load it over the edit.
    if (g_edit != nullptr)
        g_edit->seen_record = current_gradation_head();
    draw_bar();
}

void show_item(int16_t item, bool shown)
{
    if (shown)
        OktShowDialogItem(g_edit->dialog, item);
    else
        OktHideDialogItem(g_edit->dialog, item);
}

// The slider draws its label left of its item and its value right of it:
// a hidden slider takes its whole row of the dialog with it.
void erase_slider_row()
{
    OktRect row{};
    get_dialog_item(g_edit->dialog, kGradEditItemBias, nullptr, nullptr, &row);
    OktPort* port = OktGetDialogPort(g_edit->dialog);
    row.left = port->portRect.left;
    row.right = port->portRect.right;
    // A negative inset grows the rectangle: a row from 100 to 116 is erased from 96 to 120.
    OktInsetRect(&row, 0, -4);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(port);
    OktEraseRect(&row);
    OktSetPort(saved);
}

// The slider and the pop-up as the selection and the straight flag want them.
void show_selection_controls()
{
    GradEditDialog* d = g_edit;
    GradationEditorState& s = gradation_editor_state();
    // A selected segment shows the pop-up and hides the slider. Without one the pop-up is hidden,
    // and the slider shows unless the gradation is straight.
    const bool segment = s.selected_segment >= 0;
    if (segment)
        popup_item_sync(&d->popup);
    if (d->popup_shown != segment) {
        d->popup_shown = segment;
        show_item(kGradEditItemModeLabel, segment);
        show_item(kGradEditItemMode, segment);
    }
    const bool slider_wanted = !segment && !s.straight;
    if (d->slider_shown != slider_wanted) {
        d->slider_shown = slider_wanted;
        // The row is wiped by hand because the label and value lie outside the item's own
        // rectangle.
        if (!slider_wanted)
            erase_slider_row();
        show_item(kGradEditItemBias, slider_wanted);
    }
    // A hidden slider still takes the value, through the quiet call, so that it holds the present
    // bias when it is shown again.
    if (slider_wanted)
        slider_set_value(d->slider, s.bias_slider);
    else
        slider_set_value_quiet(d->slider, s.bias_slider);
}

// A node chosen by the user: its colour becomes the current colour.
void select_node(int32_t index)
{
    gradation_editor_select_node(index);
    const GradationEditorState& s = gradation_editor_state();
    // The selection is read back from the state instead of trusting index, and a result below 0
    // leaves the current colour alone.
    if (s.selected_node >= 0) {
        set_current_color(s.nodes[size_t(s.selected_node)].color, kColorDrawNow);
        // Setting the current colour may have changed the primary one; noting it here keeps
        // follow_outside_changes from treating it as a pick by the user.
        g_edit->seen_primary = primary_slot.rgb;
    }
    show_selection_controls();
}

// Follows the button while it is down: the node's position follows the
// pointer held to the bar.
void drag_node(int32_t index)
{
    GradEditDialog* d = g_edit;
    const GradationBar& bar = kGradationBar;
    for (;;) {
        OktPoint where{};
        int16_t kind = 0;
        wait_mouse_move_or_up(OktGetDialogPort(d->dialog), &where, &kind);
        const int16_t x = int16_t(where.h - d->bar_box.left);
        // Holds the pointer to the bar's first and last pixel: with left 10 and right 210, an x of
        // 3 becomes 10 and an x of 250 becomes 209.
        const int16_t held = x < bar.left ? bar.left : x > bar.right - 1 ? int16_t(bar.right - 1) : x;
        const int32_t before = gradation_editor_state().nodes[size_t(index)].position;
        // The node can come back under another index, so the loop goes on with the returned one;
        // the old position had to be read before this call.
        index = gradation_editor_drag_node(index, bar.position_of(held));
        if (gradation_editor_state().nodes[size_t(index)].position != before)
            commit_change();
        // Tested last, so that the place where the button was released is still applied.
        if (kind != kTrackMouseMoved)
            return;
    }
}

} // namespace

void gradation_editor_click(OktPoint local, bool option)
{
    GradEditDialog* d = g_edit;
    if (d == nullptr)
        return;
    const int16_t x = int16_t(local.h - d->bar_box.left), y = int16_t(local.v - d->bar_box.top);
    GradationEditorState& s = gradation_editor_state();
    // Nodes are tried first, then segments, then the bare bar, so a press that fits several goes
    // to the node.
    const int32_t node = gradation_editor_node_at(x, y);
    if (node >= 0) {
        select_node(node);
        commit_change();
        // The first and last nodes can be selected but not dragged: with five nodes only 1, 2 and
        // 3 move.
        if (node > 0 && node < s.count - 1)
            drag_node(node);
        return;
    }
    const int32_t segment = gradation_editor_segment_at(x, y);
    if (segment >= 0) {
        gradation_editor_select_segment(segment);
        show_selection_controls();
        commit_change();
        return;
    }
    if (!gradation_editor_in_bar(x, y))
        return;
    const int32_t p = kGradationBar.position_of(x);
    // Without Option the new node takes the colour the gradation already has at that place; with
    // Option it takes the primary colour.
    const uint32_t color = option ? primary_slot.rgb : gradation_color_at_unordered(p);
    const int32_t added = gradation_editor_add_node(p, color);
    if (added < 0)
        return;
    select_node(added);
    // Stored before the drag because drag_node commits only when the position changes, and a plain
    // click must add the node too.
    commit_change();
    drag_node(added);
}

void redraw_edited_gradation()
{
    GradationEditorState& s = gradation_editor_state();
    if (!s.open || s.selected_node < 0 || current_color_slot == nullptr)
        return;
    // The top byte is masked off before comparing, so 0xFF336699 equals a node's 0x336699. An
    // equal colour returns without a store, which covers the case of select_node having just made
    // the node's colour current.
    if (s.nodes[size_t(s.selected_node)].color == (*current_color_slot & 0x00FFFFFF))
        return;
    s.nodes[size_t(s.selected_node)].color = *current_color_slot & 0x00FFFFFF;
    commit_change();
}

namespace {

// What the user did elsewhere while the dialog was up: a primary colour
// picked goes to the selected node; another gradation chosen is edited now.
void follow_outside_changes()
{
    GradEditDialog* d = g_edit;
    GradationEditorState& s = gradation_editor_state();
    if (primary_slot.rgb != d->seen_primary) {
        // Noted even when no node is selected, so that an old pick is not applied to a node
        // selected later.
        d->seen_primary = primary_slot.rgb;
        if (s.selected_node >= 0) {
            s.nodes[size_t(s.selected_node)].color = primary_slot.rgb & 0x00FFFFFF;
            commit_change();
        }
    }
    // A store made just above has already refreshed seen_record, so a difference here means a
    // record that this dialog did not store.
    if (current_gradation_head() != d->seen_record) {
        d->seen_record = current_gradation_head();
        load_edited_gradation();
        show_selection_controls();
    }
    // Changes flagged without passing through commit_change need a new ramp and bar, but nothing
    // is stored for them.
    if (s.changed) {
        s.changed = false;
        (void)fill_gradation_ramp();
        draw_bar();
    }
}

bool filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // Keys and bar presses belong to the editor only while its dialog is in front. Returning true
    // with item 0 tells run_dialog that the event is used up.
    if (event != nullptr && OktFrontWindow() == dialog) {
        if (event->what == kOktKeyDown || event->what == kOktAutoKey) {
            GradationEditorState& s = gradation_editor_state();
            const int32_t selected = s.selected_node;
            if (gradation_editor_key(uint8_t(event->message & 0xFF))) {
                // When the key moved the selection to another node, select_node also makes that
                // node's colour current; otherwise only the controls need refreshing.
                if (s.selected_node != selected && s.selected_node >= 0)
                    select_node(s.selected_node);
                else
                    show_selection_controls();
                commit_change();
                *item = 0;
                return true;
            }
        } else if (event->what == kOktMouseDown) {
            const OktPoint where = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
            if (OktPtInRect(where, &g_edit->bar_box)) {
                gradation_editor_click(where, (event->modifiers & kOktOptionKey) != 0);
                *item = 0;
                return true;
            }
        }
    }
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // Events for other windows are dispatched here, which lets the user pick colours or gradations
    // during the dialog; their effect is looked for straight after.
    if (event != nullptr && !OktIsDialogEvent(event)) {
        (void)modal_event_dispatch(event, dialog, nullptr, nullptr);
        follow_outside_changes();
    }
    return false;
}

void bias_moved(DialogSlider* slider)
{
    // The slider's variable is the state's bias_slider, bound in set_up_items; a value that the
    // editor does not take up causes no store.
    if (slider != nullptr && slider->variable != nullptr &&
        gradation_editor_set_bias_from_slider(*slider->variable))
        commit_change();
}

// The dialog and its controls, let go on every way out.
class EditorWindow {
  public:
    // The dialog may be null after this, and the caller must test it before using the window.
    EditorWindow() { dialog_.dialog = open_dialog(kGradationEditorDialog, nullptr, kOktDialogInFront); }
    ~EditorWindow()
    {
        // The flag and g_edit are cleared first, so that callbacks arriving while the controls are
        // taken down return early. The bar's pixels, a member of dialog_, are freed only after
        // this body, when the window is gone.
        gradation_editor_state().open = false;
        g_edit = nullptr;
        slider_dispose(dialog_.slider);
        popup_binding_dispose(&dialog_.popup);
        if (dialog_.dialog != nullptr) {
            dialog_dispose_popups(dialog_.dialog);
            OktDisposeDialog(dialog_.dialog);
        }
        // Undone only if disable_menus ran, since the early failure paths leave before it.
        if (menus_disabled_)
            disable_menus_for_modal(false);
        update_menus();
    }
    // g_edit holds the address of dialog_, so the object must stay where it was built.
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    GradEditDialog& get() { return dialog_; }
    void disable_menus()
    {
        disable_menus_for_modal(true);
        menus_disabled_ = true;
    }

  private:
    GradEditDialog dialog_;
    bool menus_disabled_ = false;
};

bool set_up_items(GradEditDialog& d)
{
    OktDialogRecord* dialog = d.dialog;
    GradationEditorState& s = gradation_editor_state();
    get_dialog_item(dialog, kGradEditItemBar, nullptr, nullptr, &d.bar_box);
    const int16_t width = int16_t(d.bar_box.right - d.bar_box.left);
    const int16_t height = int16_t(d.bar_box.bottom - d.bar_box.top);
    // The non-throwing form turns lack of memory into a false return, which the caller reports.
    d.pixels.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (!d.pixels)
        return false;
    d.map.baseAddr = d.pixels.get();
    // Four bytes a pixel, so a bar 300 wide has rows of 1200 bytes; the flag bit marks the record
    // as a pixel map.
    d.map.rowBytes = int16_t(int16_t(width * 4) | kOktPixMapFlag);
    d.map.bounds = OktRect{0, 0, height, width};
    OktSetDialogItem(dialog, kGradEditItemBar, kOktUserItem, &draw_item, &d.bar_box);

    OktRect slider_box{};
    get_dialog_item(dialog, kGradEditItemBias, nullptr, nullptr, &slider_box);
    OktSetDialogItem(dialog, kGradEditItemBias, kOktUserItem, &draw_item, &slider_box);
    uint8_t label[256] = {};
    OktGetIndString(label, kGradEditBiasLabelList, kGradEditBiasLabelItem);
    char text[256];
    d.slider = slider_new(slider_box, 0, 0x10000, &s.bias_slider, dialog, &bias_moved,
                          pstr_to_cstr(label, text), format_percent_value, kBiasSliderStep, true);
    if (d.slider == nullptr)
        return false;
    // The pop-up writes its choice into mode_value, which run_dialog then hands to
    // gradation_editor_set_segment_mode.
    dialog_popup_bind(&d.popup, OktCurResFile(), dialog, kGradationEditorDialog, kGradEditItemMode,
                      kGradEditItemModeLabel, kGradEditModeMenu, nullptr, &s.mode_value, nullptr, true, true);
    if (OktControl* box = dialog_item_control(dialog, kGradEditItemStraight))
        OktSetControlValue(box, s.straight ? 1 : 0);
    return true;
}

// Runs the dialog until OK or Cancel; true for OK.
bool run_dialog(GradEditDialog& d)
{
    GradationEditorState& s = gradation_editor_state();
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&filter, &item);
        // Item 0 with the dialog in front is an event the filter used up. With another window in
        // front it goes on to the default case and ends the dialog as Cancel.
        if (item == 0 && OktFrontWindow() == d.dialog)
            continue;
        switch (item) {
        case kGradEditItemOk:
            commit_change();
            return true;
        case kGradEditItemBias:
            slider_track_item_press(d.slider);
            break;
        case kGradEditItemMode:
            if (popup_item_click(&d.popup) && gradation_editor_set_segment_mode(s.mode_value))
                commit_change();
            break;
        case kGradEditItemStraight:
            gradation_editor_set_straight(!s.straight);
            // The box is set from the state after the switch, so the two cannot drift apart.
            if (OktControl* box = dialog_item_control(d.dialog, kGradEditItemStraight))
                OktSetControlValue(box, s.straight ? 1 : 0);
            // The slider comes back into use when straight is turned off, so its value is worked
            // out again from the selected node's bias.
            if (!s.straight && s.selected_node >= 0)
                s.bias_slider = gradation_editor_slider_of_bias(s.nodes[size_t(s.selected_node)].bias);
            show_selection_controls();
            commit_change();
            break;
        default:
            if (item == kGradEditItemCancel || item <= 0)
                return false;
            break;
        }
    }
}

// Returns true whatever the user chose, Cancel included.
bool edit_gradation_routine(const CommandCall&)
{
    edit_gradation_command();
    return true;
}

} // namespace

void edit_gradation_command()
{
    // The command can arrive again while the dialog is up; a second one is ignored.
    if (g_edit != nullptr)
        return;
    load_edited_gradation();
    // Cancel, or a failure on the way, puts back the gradation as it was.
    OktHandle kept = gradation_current_record_copy();
    // Holds the length byte and up to 63 characters; a longer name is not copied and kept_name
    // stays empty.
    uint8_t kept_name[64] = {};
    if (const uint8_t* name = current_gradation_name(); name != nullptr && name[0] < sizeof kept_name)
        pstr_copy(kept_name, name);
    // Runs once the outcome is known. An accepted edit drops the copy; otherwise the copy is
    // handed to choose_gradation and not touched here again.
    const auto finish = [&](bool accepted) {
        if (accepted || kept == nullptr)
            OktDisposeHandle(kept);
        else if (choose_gradation(kept, kept_name))
            (void)fill_gradation_ramp();
        redraw_gradation_controls();
    };
    EditorWindow window;
    GradEditDialog& d = window.get();
    if (d.dialog == nullptr) {
        OktDisposeHandle(kept);
        return;
    }
    // Set before the items are made, because their drawing callback finds the dialog only through
    // g_edit.
    g_edit = &d;
    gradation_editor_state().open = true;
    if (!set_up_items(d) || !store_edited_gradation() || !fill_gradation_ramp()) {
        (void)alert_message(kOutOfMemoryAlert);
        finish(false);
        return;
    }
    gradation_editor_state().changed = false;
    // Both reference values are taken after the first store, so that the store itself does not
    // look like an outside change.
    d.seen_primary = primary_slot.rgb;
    d.seen_record = current_gradation_head();
    OktInitCursor();
    show_selection_controls();
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    window.disable_menus();
    finish(run_dialog(d));
}

void bind_gradation_editor_commands()
{
    bind_command_routine("edit_gradation_command", edit_gradation_routine);
}
