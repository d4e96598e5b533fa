// shapes/vector/shape_attributes_dialog.cpp: the shape attributes dialog,
// 305 on the selected shapes (each change applied at once, all of them one
// undo step that Cancel takes back) and 316 on the defaults of new shapes.
#include <algorithm>
#include <cstring>

#include "color/current_colors.h"
#include "effects/effect_dialog.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_attributes_internal.h"
#include "shapes/vector/shape_colors.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/toolbox.h"
#include "toolkit/system_services.h"

namespace {

// Runs the modal dialog that edits the shared working set, for the selected shapes or for the
// defaults of new shapes. shape_attributes_dialog fills the set, builds the items and sliders and
// loops over item hits, which handle_item turns into new values. For selected shapes
// changed_attribute applies a value at once, so the undo step has to be open and the old
// attributes noted before the first hit. In defaults mode the defaults are written only on OK. The
// event filter and the drawing procedure receive no state of their own and reach it through
// g_dialog.
enum : int16_t {
    kAttrItemOk = 1,
    kAttrItemCancel = 2,
    kAttrItemStrokeSwatch = 3,
    kAttrItemStroked = 4,
    kAttrItemStrokeOpacity = 5,
    // The three cap items are consecutive, as are the joins and the two fill rules, because code
    // takes the value from the distance to the first: item 7 is cap 1.
    kAttrItemCapButt = 6,   // 7 round, 8 square
    kAttrItemJoinMiter = 9, // 10 round, 11 bevel
    kAttrItemStrokeWidth = 12,
    kAttrItemMiterLimit = 13,
    kAttrItemFillSwatch = 14,
    kAttrItemFilled = 15,
    kAttrItemFillOpacity = 16,
    kAttrItemNonZero = 17,
    kAttrItemEvenOdd = 18,
    kAttrItemFlatness = 19,
    kAttrItemName = 20,
    kAttrItemMakeDefaults = 21,
};
constexpr int16_t kSelectedShapesDialog = 305;
constexpr int16_t kDefaultsDialog = 316;
constexpr int16_t kSelectedShapesTitle = 556;
constexpr int16_t kDefaultsTitle = 555;
constexpr int16_t kNamesDifferText = 6;
constexpr int16_t kStrokePrompt = 535;
constexpr int16_t kFillPrompt = 536;
// First of a consecutive run, like the two below: the item's distance from its group's first item
// is added, so the round cap draws picture 6017.
constexpr int16_t kCapPictures = 6016;
constexpr int16_t kJoinPictures = 6019;
constexpr int16_t kRulePictures = 6010;
constexpr int16_t kAlertNoSlider = 11;
// Largest distance, in each direction, between two presses that still count as a double click.
constexpr int16_t kDoubleClickSlop = 5;
constexpr int16_t kSliderLabelList = 2;
constexpr int16_t kSliderLabelFont = 3;
constexpr int16_t kSliderLabelSize = 9;
constexpr int kSliderCount = 5;

// A slider of the dialog: its item, label, range, step, value text and attribute.
struct SliderForm {
    int16_t item;
    int16_t label;
    // Upper end in 16.16; the lower end is 0 for every slider.
    OktFixed maximum;
    OktFixed step;
    SliderValueFormatter formatter;
    int attribute;
};

// Writes a counted string of the value rounded to a whole number: 0x28000 (2.5) gives a count byte
// of 1 and the digit 3.
void format_whole_value(OktFixed value, uint8_t* text, bool)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", int((int64_t(value) + 0x8000) >> 16));
    text[0] = uint8_t(n);
    std::memcpy(text + 1, digits, size_t(n));
}

const SliderForm kSliders[kSliderCount] = {
    {kAttrItemStrokeOpacity, 130, 0x10000, 0x10000 / 256, format_percent_value, kShapeAttrStrokeOpacity},
    {kAttrItemStrokeWidth, 131, 0x320000, 0x10000 / 100, format_real1_value, kShapeAttrStrokeWidth},
    {kAttrItemMiterLimit, 132, 0x320000, 0x10000 / 10, format_real1_value, kShapeAttrMiterLimit},
    {kAttrItemFillOpacity, 133, 0x10000, 0x10000 / 256, format_percent_value, kShapeAttrFillOpacity},
    {kAttrItemFlatness, 134, 0x640000, 0x10000, format_whole_value, kShapeAttrFlatness},
};

struct AttributesDialog {
    OktDialogRecord* dialog = nullptr;
    bool defaults = false;
    // Settled when the dialog opens. If the names differed then, the field holds a notice instead
    // of a name, and OK must not give that text to the shapes.
    bool names_agreed = true;
    bool stroke_chosen = false; // the swatch the colour palette edits
    // Attributes touched since opening; on OK they become the presence flags of the recorded
    // command. Defaults mode leaves the marks of applied attributes unset.
    bool changed[kShapeAttrCount] = {};
    DialogSlider* sliders[kSliderCount] = {};
    // Each slider is handed the address of its entry, so this struct must stay in place while the
    // sliders exist.
    OktFixed values[kSliderCount] = {};
    // Slot colours as last noticed; follow_current_colors compares against them to detect a change
    // made elsewhere.
    uint32_t seen_primary = 0;
    uint32_t seen_secondary = 0;
    OktPoint last_click{};
    uint32_t last_click_time = 0;
    // Set anew at each mouse press and read when a swatch is hit.
    bool double_click = false;
};
// Points at the state on the stack of shape_attributes_dialog. Non-null also means a dialog is
// open, which keeps a second one from starting.
AttributesDialog* g_dialog = nullptr;

ShapeAttributeSet& dialog_set()
{
    return shape_attribute_set;
}

// Multiplying by 257 spreads 8 bits over 16, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
// pick_swatch_color divides by 257 to get back.
OktRGBColor rgb_of(uint32_t color)
{
    return OktRGBColor{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                       uint16_t((color & 0xFF) * 257)};
}

OktRect item_box(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

void set_check(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

// The slider's 16.16 value of its attribute: opacities of 65535 show as 1.0.
OktFixed slider_value_of(int attribute)
{
    const ShapeAttributeSet& s = dialog_set();
    // Disagreeing shapes have no common value, so the slider starts at 0. handle_item checks the
    // mark too, so a press that leaves the slider at 0 still counts as a choice.
    if (s.mixed[attribute])
        return 0;
    switch (attribute) {
    case kShapeAttrStrokeOpacity:
        return s.stroke_opacity == 0xFFFF ? 0x10000 : s.stroke_opacity;
    case kShapeAttrFillOpacity:
        return s.fill_opacity == 0xFFFF ? 0x10000 : s.fill_opacity;
    case kShapeAttrStrokeWidth:
        return s.stroke_width;
    case kShapeAttrMiterLimit:
        return s.miter_limit;
    // Flatness is the one attribute of kSliders left over; a sixth slider would need its own case
    // here and in store_slider_value.
    default:
        return s.flatness;
    }
}

void store_slider_value(int attribute, OktFixed value)
{
    ShapeAttributeSet& s = dialog_set();
    switch (attribute) {
    case kShapeAttrStrokeOpacity:
        // A slider at its end gives 0x10000, which would be cut to 0 in 16 bits; the conversion
        // stores 0xFFFF instead.
        s.stroke_opacity = stored_shape_opacity(value);
        break;
    case kShapeAttrFillOpacity:
        s.fill_opacity = stored_shape_opacity(value);
        break;
    case kShapeAttrStrokeWidth:
        s.stroke_width = value;
        break;
    case kShapeAttrMiterLimit:
        s.miter_limit = value;
        break;
    default:
        s.flatness = value;
        break;
    }
    // An explicit value ends the disagreement, so the attribute is drawn and compared as agreed
    // from here on.
    s.mixed[attribute] = false;
}

void redraw_item(OktDialogRecord* dialog, int16_t item)
{
    // Item hits can arrive while another port is current, so the dialog's port is set for the
    // drawing and the former one put back.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    draw_shape_attribute_item(dialog, item);
    OktSetPort(saved);
}

// A change of the working set reaches the selected shapes at once.
void changed_attribute(AttributesDialog& d, int attribute)
{
    // Defaults are stored and recorded as a whole on OK, so nothing is marked or applied for a
    // single attribute.
    if (d.defaults)
        return;
    d.changed[attribute] = true;
    apply_shape_attribute(attribute);
}

void choose_swatch(AttributesDialog& d, bool stroke)
{
    d.stroke_chosen = stroke;
    select_color_slot(stroke);
    const ShapeAttributeSet& s = dialog_set();
    const int attribute = stroke ? kShapeAttrStrokeColor : kShapeAttrFillColor;
    // With mixed colours the slot keeps its own colour, since the set holds merely the first
    // shape's.
    if (!s.mixed[attribute])
        store_slot_color(stroke, stroke ? s.stroke_color : s.fill_color);
    // Noted after the slot was written, so that follow_current_colors does not take this dialog's
    // own write for a change from another window.
    d.seen_primary = primary_slot.rgb;
    d.seen_secondary = secondary_slot.rgb;
    // Both are redrawn because the mark of the chosen swatch moves from one to the other.
    redraw_item(d.dialog, kAttrItemStrokeSwatch);
    redraw_item(d.dialog, kAttrItemFillSwatch);
}

void set_swatch_color(AttributesDialog& d, bool stroke, uint32_t color)
{
    ShapeAttributeSet& s = dialog_set();
    const int attribute = stroke ? kShapeAttrStrokeColor : kShapeAttrFillColor;
    (stroke ? s.stroke_color : s.fill_color) = color & 0x00FFFFFF;
    s.mixed[attribute] = false;
    // The value and the cleared mark have to be in the set by now, because the setter reads the
    // colour from there.
    changed_attribute(d, attribute);
    redraw_item(d.dialog, stroke ? kAttrItemStrokeSwatch : kAttrItemFillSwatch);
}

void pick_swatch_color(AttributesDialog& d, bool stroke)
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, stroke ? kStrokePrompt : kFillPrompt);
    const OktRGBColor in = rgb_of(stroke ? dialog_set().stroke_color : dialog_set().fill_color);
    OktRGBColor out{};
    // Without a choice from the picker, both the colour and its mixed mark stay as they were.
    if (!OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
        return;
    set_swatch_color(
        d, stroke, uint32_t(out.red / 257) << 16 | uint32_t(out.green / 257) << 8 | uint32_t(out.blue / 257));
}

// A change of the primary (secondary) colour made in another window while
// the stroke (fill) swatch is chosen becomes the stroke (fill) colour.
void follow_current_colors(AttributesDialog& d)
{
    if (d.stroke_chosen && primary_slot.rgb != d.seen_primary)
        set_swatch_color(d, true, primary_slot.rgb);
    else if (!d.stroke_chosen && secondary_slot.rgb != d.seen_secondary)
        set_swatch_color(d, false, secondary_slot.rgb);
    // Both slots are noted, including the one not being followed; otherwise an earlier change to
    // it would be picked up later, when its swatch is chosen.
    d.seen_primary = primary_slot.rgb;
    d.seen_secondary = secondary_slot.rgb;
}

void dim_ok_without_name(AttributesDialog& d)
{
    if (d.defaults)
        return;
    uint8_t name[256] = {};
    OktGetDialogItemText(dialog_item_handle(d.dialog, kAttrItemName), name);
    // An empty name makes OK unavailable. The check runs after each event the filter lets through
    // and after each item hit, so typing a character enables the button again.
    if (OktControl* ok = dialog_item_control(d.dialog, kAttrItemOk))
        OktHiliteControl(ok, name[0] == 0 ? 255 : 0);
}

bool attributes_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    AttributesDialog& d = *g_dialog;
    if (event->what == kOktMouseDown) {
        // Positions are compared per axis: presses at (100, 40) and (104, 43) are near, while one
        // at (106, 40) is too far from the first.
        const bool near = std::abs(event->where.h - d.last_click.h) <= kDoubleClickSlop &&
                          std::abs(event->where.v - d.last_click.v) <= kDoubleClickSlop;
        d.double_click = near && event->when - d.last_click_time <= OktGetDblTime();
        // Every press replaces the last one, whether or not it made a pair, so a third quick press
        // counts as a double click as well.
        d.last_click = event->where;
        d.last_click_time = event->when;
    }
    // The press is noted before this call because the standard filter may consume the event and
    // end the function here.
    if (standard_dialog_filter(dialog, event, item))
        return true;
    if (!OktIsDialogEvent(event)) {
        // A false result from the dispatcher ends the dialog in the same way as Cancel.
        if (!modal_event_dispatch(event, dialog, nullptr, nullptr)) {
            *item = kAttrItemCancel;
            return true;
        }
        // Checked after the event was dispatched, since handling it in another window is what may
        // have changed a current colour.
        follow_current_colors(d);
    }
    dim_ok_without_name(d);
    return false;
}

// The swatch the colour palette starts on: the fill when the fill is agreed
// and on, or the stroke is mixed or off, or the width mixed or below 1.0.
bool starts_on_stroke(const ShapeAttributeSet& s)
{
    const bool fill_agreed_on = !s.mixed[kShapeAttrFilled] && s.filled != 0;
    const bool stroke_unclear = s.mixed[kShapeAttrStroked] || s.stroked == 0;
    const bool width_unclear = s.mixed[kShapeAttrStrokeWidth] || s.stroke_width < 0x10000;
    // The stroke is chosen only when none of the three holds: a stroke that is on at 2.0 with the
    // fill off starts on the stroke, but an agreed fill that is on wins over the same stroke.
    return !(fill_agreed_on || stroke_unclear || width_unclear);
}

void load_defaults_set()
{
    load_shape_attributes(&dialog_set(), default_shape_template);
    // For these two tools the fill and stroke switches are looked up by tool and replace the ones
    // read from the default shape.
    if (current_tool == kPenShapeTool || current_tool == kQuickCurveShapeTool) {
        dialog_set().filled = default_fill_switch(current_tool);
        dialog_set().stroked = default_stroke_switch(current_tool);
    }
}

bool make_sliders(AttributesDialog& d)
{
    // The maximum is reset and every label measured before the first slider is built, so that it
    // already covers the widest label by then.
    reset_measured_string_width_max();
    for (const SliderForm& form : kSliders)
        (void)measure_indexed_string(kSliderLabelList, form.label, kSliderLabelFont, kSliderLabelSize);
    for (int i = 0; i < kSliderCount; ++i) {
        const SliderForm& form = kSliders[i];
        d.values[i] = slider_value_of(form.attribute);
        d.sliders[i] = effect_dialog_slider(d.dialog, form.item, &draw_shape_attribute_item, 0, form.maximum,
                                            &d.values[i], nullptr, form.label, form.formatter, form.step);
        // Sliders made so far stay in the array; the caller closes the dialog, which disposes of
        // them.
        if (d.sliders[i] == nullptr)
            return false;
    }
    return true;
}

void show_items(AttributesDialog& d)
{
    OktDialogRecord* dialog = d.dialog;
    // The sliders are not listed here, as make_sliders hands the same drawing procedure to each of
    // them.
    constexpr int16_t kDrawnItems[] = {
        kAttrItemStrokeSwatch, 6, 7, 8, 9, 10, 11, kAttrItemFillSwatch, kAttrItemNonZero, kAttrItemEvenOdd};
    for (const int16_t item : kDrawnItems)
        OktSetDialogItem(dialog, item, kOktUserItem, &draw_shape_attribute_item, nullptr);
    const ShapeAttributeSet& s = dialog_set();
    // A mixed switch is shown unchecked, whatever value the set holds from the first shape.
    set_check(dialog, kAttrItemStroked, !s.mixed[kShapeAttrStroked] && s.stroked != 0);
    set_check(dialog, kAttrItemFilled, !s.mixed[kShapeAttrFilled] && s.filled != 0);
    if (d.defaults) {
        // Dialog 316's name is a disabled text.
        OktHideDialogItem(dialog, kAttrItemMakeDefaults);
        return;
    }
    uint8_t name[256] = {};
    // A notice takes the place of the name when the shapes disagree; names_agreed keeps it from
    // being stored on OK.
    if (s.mixed[kShapeAttrName])
        OktGetIndString(name, kGeneralMessagesList, kNamesDifferText);
    else
        std::memcpy(name, s.name, size_t(s.name[0]) + 1);
    OktSetDialogItemText(dialog_item_handle(dialog, kAttrItemName), name);
    // Selects the whole text, so that typing replaces it.
    OktSelectDialogItemText(dialog, kAttrItemName, 0, 32767);
}

// The slider's attribute takes the slider's value.
void slider_moved(AttributesDialog& d, int index)
{
    // The set is written first because the setter run by changed_attribute reads from it.
    store_slider_value(kSliders[index].attribute, d.values[index]);
    changed_attribute(d, kSliders[index].attribute);
}

// One item hit; true ends the dialog (OK or Cancel).
void handle_item(AttributesDialog& d, int16_t item)
{
    ShapeAttributeSet& s = dialog_set();
    switch (item) {
    case kAttrItemStrokeSwatch:
    case kAttrItemFillSwatch: {
        const bool stroke = item == kAttrItemStrokeSwatch;
        choose_swatch(d, stroke);
        // The first press of a pair has already chosen the swatch; the second chooses it again and
        // opens the colour picker.
        if (d.double_click)
            pick_swatch_color(d, stroke);
        return;
    }
    case kAttrItemStroked:
    case kAttrItemFilled: {
        const bool stroke = item == kAttrItemStroked;
        const int attribute = stroke ? kShapeAttrStroked : kShapeAttrFilled;
        uint8_t& value = stroke ? s.stroked : s.filled;
        // A click on a mixed switch turns it on for all shapes; on an agreed one it toggles, so 1
        // becomes 0 and 0 becomes 1.
        value = s.mixed[attribute] ? 1 : uint8_t(value == 0);
        s.mixed[attribute] = false;
        set_check(d.dialog, item, value != 0);
        changed_attribute(d, attribute);
        return;
    }
    case kAttrItemName:
        // Only the fact of an edit is kept here; the text itself is read once, in finish_selected.
        d.changed[kShapeAttrName] = true;
        return;
    case kAttrItemMakeDefaults:
        store_shape_defaults();
        return;
    default:
        break;
    }
    const auto choose = [&](int attribute, int16_t& field, int16_t value, int16_t first, int16_t count) {
        // Pressing the button already chosen does nothing, unless the attribute is mixed: then a
        // value equal to the first shape's still has to reach the others.
        if (!s.mixed[attribute] && field == value)
            return;
        field = value;
        s.mixed[attribute] = false;
        changed_attribute(d, attribute);
        // The whole group is redrawn, since one button gains the chosen frame and another may lose
        // it.
        for (int16_t i = 0; i < count; ++i)
            redraw_item(d.dialog, int16_t(first + i));
    };
    if (item >= kAttrItemCapButt && item < kAttrItemCapButt + 3) {
        choose(kShapeAttrCap, s.cap, int16_t(item - kAttrItemCapButt), kAttrItemCapButt, 3);
        return;
    }
    if (item >= kAttrItemJoinMiter && item < kAttrItemJoinMiter + 3) {
        choose(kShapeAttrJoin, s.join, int16_t(item - kAttrItemJoinMiter), kAttrItemJoinMiter, 3);
        return;
    }
    if (item == kAttrItemNonZero || item == kAttrItemEvenOdd) {
        int16_t rule = s.even_odd;
        choose(kShapeAttrEvenOdd, rule, int16_t(item == kAttrItemEvenOdd), kAttrItemNonZero, 2);
        s.even_odd = uint8_t(rule);
        return;
    }
    for (int i = 0; i < kSliderCount; ++i) {
        if (kSliders[i].item != item)
            continue;
        const OktFixed before = d.values[i];
        slider_track_item_press(d.sliders[i]);
        // A press without movement changes nothing for an agreed attribute, but for a mixed one it
        // gives the shown value to every shape.
        if (d.values[i] != before || s.mixed[kSliders[i].attribute])
            slider_moved(d, i);
        return;
    }
}

// OK on the selected shapes: the name, when the shapes shared one, goes to
// every shape; the document is changed and the command recorded.
void finish_selected(AttributesDialog& d, DocumentRecord* document)
{
    uint8_t name[256] = {};
    OktGetDialogItemText(dialog_item_handle(d.dialog, kAttrItemName), name);
    if (d.names_agreed && d.changed[kShapeAttrName]) {
        // The dialog text may be longer than a shape's name can be: 40 characters are cut to 31,
        // which with the count byte fills the set's 32 bytes.
        name[0] = uint8_t(std::min<int>(name[0], kShapeNameMax));
        std::memset(dialog_set().name, 0, sizeof dialog_set().name);
        std::memcpy(dialog_set().name, name, size_t(name[0]) + 1);
        dialog_set().mixed[kShapeAttrName] = false;
        // The name is applied before the undo step is closed, so that it is undone together with
        // the other changes.
        apply_to_selected_floaters(set_shape_name_cb, nullptr);
    } else {
        // Clears the mark of an edited notice text, so that the recorded command carries no name.
        d.changed[kShapeAttrName] = false;
    }
    undo_close_step();
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    // The order is that of ShapeAttribute, which the recorder expects for its flags.
    uint8_t present[kShapeAttrCount] = {};
    for (int i = 0; i < kShapeAttrCount; ++i)
        present[i] = d.changed[i] ? 1 : 0;
    record_set_shape_attr(present);
    update_ui_for_current_floater(1);
    update_menus();
}

void cancel_selected()
{
    // Redrawn on both sides of the undo because the outline may differ: a stroke widened from 1.0
    // to 9.0 has to be cleared from its larger area, and the restored shape drawn again
    // afterwards.
    apply_to_selected_floaters(redraw_shape_cb, nullptr);
    undo_close_step();
    (void)undo_perform(1);
    apply_to_selected_floaters(redraw_shape_cb, nullptr);
}

void close_dialog(AttributesDialog& d)
{
    // Comes before g_dialog is cleared, because the sliders are found through that pointer and the
    // call returns early when it is null.
    dispose_shape_attribute_sliders();
    OktDisposeDialog(d.dialog);
    d.dialog = nullptr;
    g_dialog = nullptr;
    disable_menus_for_modal(false);
}

} // namespace

bool shape_attributes_dialog(int16_t defaults_mode)
{
    if (menus_disabled_for_modal() || g_dialog != nullptr)
        return false;
    DocumentRecord* document = front_document();
    // Without an open document there are no shapes to edit, so the dialog falls back to the
    // defaults even when mode 0 was asked for.
    const bool defaults = defaults_mode != 0 || document == nullptr;
    AttributesDialog d;
    d.defaults = defaults;
    OktInitCursor();
    d.dialog = open_dialog(defaults ? kDefaultsDialog : kSelectedShapesDialog, nullptr, kOktDialogInFront);
    if (d.dialog == nullptr)
        return false;
    // Set only once the dialog exists, so the early return above leaves no stale pointer, and
    // before the items are built, because drawing does nothing while it is null.
    g_dialog = &d;
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, defaults ? kDefaultsTitle : kSelectedShapesTitle);
    if (title[0] != 0)
        OktSetWTitle(d.dialog, title);
    if (defaults) {
        load_defaults_set();
    } else {
        (void)undo_begin(document, kUndoKindShapeAttributes, kLabelSetShapeAttr);
        // The old attributes are noted in the step just opened, before any change is applied;
        // cancel_selected depends on them to restore the shapes.
        apply_to_selected_floaters(keep_shape_attributes_cb, nullptr);
        // With no shape selected the set would still hold values from earlier use, so it is filled
        // from the defaults instead.
        if (!collect_selected_shape_attributes())
            load_defaults_set();
        d.names_agreed = !dialog_set().mixed[kShapeAttrName];
    }
    show_items(d);
    if (!make_sliders(d)) {
        (void)alert_message(kAlertNoSlider);
        // The undo step is already open at this point, so it has to be closed and undone just as
        // for Cancel.
        if (!defaults)
            cancel_selected();
        close_dialog(d);
        return false;
    }
    // Follows the collection of the set, since the choice depends on its values and mixed marks.
    d.stroke_chosen = starts_on_stroke(dialog_set());
    select_color_slot(d.stroke_chosen);
    // The starting colours are noted so that only changes made while the dialog is open are
    // followed.
    d.seen_primary = primary_slot.rgb;
    d.seen_secondary = secondary_slot.rgb;
    disable_menus_for_modal(true);
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    dim_ok_without_name(d);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&attributes_filter, &item);
        if (item == kAttrItemOk) {
            accepted = true;
            break;
        }
        // An item number of zero or below ends the dialog without accepting, as Cancel does.
        if (item == kAttrItemCancel || item <= 0)
            break;
        handle_item(d, item);
        dim_ok_without_name(d);
    }
    if (accepted && defaults) {
        close_dialog(d);
        // The working set is global and outlives the closed dialog, so it can still be stored here
        // and then recorded.
        store_shape_defaults();
        record_set_def_shape_attr();
        return true;
    }
    if (accepted)
        finish_selected(d, document);
    else if (!defaults)
        cancel_selected();
    close_dialog(d);
    return accepted;
}

void dispose_shape_attribute_sliders()
{
    // Callable at any time: with no dialog open there is nothing to free. Entries are reset to
    // null below, so the drawing procedure skips sliders already disposed of.
    if (g_dialog == nullptr)
        return;
    for (DialogSlider*& slider : g_dialog->sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
}

void draw_shape_attribute_item(OktDialogRecord* dialog, int16_t item)
{
    if (g_dialog == nullptr)
        return;
    AttributesDialog& d = *g_dialog;
    const ShapeAttributeSet& s = dialog_set();
    // Sliders are matched first, and one not yet created is passed over, since drawing may be
    // asked for before make_sliders is done.
    for (int i = 0; i < kSliderCount; ++i)
        if (kSliders[i].item == item && d.sliders[i] != nullptr) {
            slider_draw(d.sliders[i], nullptr, d.sliders[i]->position);
            return;
        }
    if (item == kAttrItemStrokeSwatch || item == kAttrItemFillSwatch) {
        const bool stroke = item == kAttrItemStrokeSwatch;
        draw_shape_swatch(item_box(dialog, item), stroke ? s.stroke_color : s.fill_color,
                          s.mixed[stroke ? kShapeAttrStrokeColor : kShapeAttrFillColor],
                          d.stroke_chosen == stroke);
        return;
    }
    int16_t picture = 0;
    bool chosen = false;
    if (item >= kAttrItemCapButt && item < kAttrItemCapButt + 3) {
        picture = int16_t(kCapPictures + item - kAttrItemCapButt);
        // No button of a mixed group is shown as chosen, even though the set holds the first
        // shape's value.
        chosen = !s.mixed[kShapeAttrCap] && s.cap == item - kAttrItemCapButt;
    } else if (item >= kAttrItemJoinMiter && item < kAttrItemJoinMiter + 3) {
        picture = int16_t(kJoinPictures + item - kAttrItemJoinMiter);
        chosen = !s.mixed[kShapeAttrJoin] && s.join == item - kAttrItemJoinMiter;
    } else if (item == kAttrItemNonZero || item == kAttrItemEvenOdd) {
        picture = int16_t(kRulePictures + item - kAttrItemNonZero);
        chosen = !s.mixed[kShapeAttrEvenOdd] && s.even_odd == (item == kAttrItemEvenOdd ? 1 : 0);
    } else {
        return;
    }
    OktRect box = item_box(dialog, item);
    // Red marks the chosen button. The others get a white frame instead of none, which paints over
    // the red of an earlier choice.
    const OktRGBColor frame = chosen ? rgb_of(0xFF0000) : rgb_of(0xFFFFFF);
    OktRGBForeColor(&frame);
    OktFrameRect(&box);
    // The second frame lies one unit inside the first, giving a border two units thick; the inset
    // below then keeps the picture clear of it.
    OktInsetRect(&box, 1, 1);
    OktFrameRect(&box);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktInsetRect(&box, 1, 1);
    if (OktPicHandle pic = OktGetPicture(picture))
        OktDrawPicture(pic, &box);
}
