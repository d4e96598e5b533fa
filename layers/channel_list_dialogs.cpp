// layers/channel_list_dialogs.cpp: the attribute dialogs of masks: 523 for
// a user mask (name, overlay opacity and colour, polarity) and 524 for a
// layer mask (overlay opacity and colour), and the commands that open them.
#include "layers/channel_list.h"

#include <algorithm>

#include "layers/channel_list_internal.h"
#include "layers/layers_list_internal.h"
#include "palettes/thumb_list.h"
#include "platform/okt_colorpicker.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

using namespace channel_list;

namespace {

// Item numbers belong to one dialog each and overlap: 5 is the opacity slider in the user-mask
// dialog and the swatch in the layer-mask one. That is why MaskDialog is told its two items
// instead of naming them.
enum : int16_t {
    kMaskNameLabel = 3,
    kMaskName = 4,
    kMaskOpacity = 5,
    kMaskSwatch = 7,
    kMaskSelectedValues = 9, // viewMasked 0
    kMaskMaskedValues = 10,  // viewMasked 1
    kLayerMaskOpacity = 3,
    kLayerMaskSwatch = 5,
};

constexpr int kMaskDialogNameChars = 31;
constexpr int16_t kSliderLabels = 2;
constexpr int16_t kMaskOpacityLabel = 59;
constexpr int16_t kLabelFont = 3;
constexpr int16_t kValueFont = 4;
constexpr int16_t kSliderFontSize = 9;
// The slider's top value is 1.0 in 16.16 fixed point, one more than the 16-bit opacity of a mask
// can hold; clamped_opacity closes that gap.
constexpr OktFixed kOpacityMaximum = 0x10000;
constexpr OktFixed kOpacityStep = 655; // 1 %
// A counted string: the leading 4 is the length of "100%". Its width is the room kept free to the
// right of the slider.
constexpr uint8_t kWidestValue[] = {4, '1', '0', '0', '%'};

// What the open dialog's user items draw: one dialog at a time is modal.
struct OpenDialog {
    DialogSlider* slider = nullptr;
    // The colour being edited, as 0x00RRGGBB. The mask keeps its own colour until the dialog is
    // confirmed.
    uint32_t color = 0;
    int16_t swatch_item = 0;
};
// The item drawing routines receive just a dialog and an item number, so what they draw has to be
// reachable from here.
OpenDialog g_open;

void draw_opacity_item(OktDialogRecord*, int16_t)
{
    // The routine is installed before the slider is made, so it has to cope with there being none
    // yet.
    if (g_open.slider != nullptr)
        slider_draw(g_open.slider, nullptr, g_open.slider->position);
}

void draw_swatch_item(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    draw_mask_color_swatch(box, g_open.color);
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes 0x8080
// and 0xFF becomes 0xFFFF, so full intensity stays full.
OktRGBColor wide_color(uint32_t color)
{
    return OktRGBColor{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                       uint16_t((color & 0xFF) * 257)};
}

// Undoes wide_color exactly, as 0x8080 / 257 is 0x80 again. Values in between round down: 0x80FF
// also gives 0x80.
uint32_t narrow_color(const OktRGBColor& color)
{
    return (uint32_t(color.red / 257) << 16) | (uint32_t(color.green / 257) << 8) |
           uint32_t(color.blue / 257);
}

// A slider at 100 % holds 0x10000, which a plain cast to 16 bits would turn into 0. The clamp
// makes it 0xFFFF.
uint16_t clamped_opacity(OktFixed value)
{
    return uint16_t(std::clamp<OktFixed>(value, 0, 0xFFFF));
}

// The dialog, its opacity slider and swatch, and the menus off while it runs;
// everything is put back on every way out.
class MaskDialog {
  public:
    // A failed step returns early and leaves ready_ false, so callers must test ready() before
    // using the dialog. The object is still constructed by then, and its destructor cleans up
    // whatever was opened.
    MaskDialog(int16_t id, const MaskRecord* mask, int16_t opacity_item, int16_t swatch_item)
        : opacity_(mask->mask_opacity)
    {
        dialog_ = open_dialog(id, nullptr, kOktDialogInFront);
        if (dialog_ == nullptr)
            return;
        // Filled before the drawing routines are installed, because they read it.
        g_open = OpenDialog{nullptr, mask->mask_color, swatch_item};
        OktRect box{};
        OktGetDialogItem(dialog_, opacity_item, nullptr, nullptr, &box);
        // The box read on the line above goes back unchanged; the call is there to attach the
        // drawing routine to the item.
        OktSetDialogItem(dialog_, opacity_item, kOktUserItem, &draw_opacity_item, &box);
        OktGetDialogItem(dialog_, swatch_item, nullptr, nullptr, &box);
        OktSetDialogItem(dialog_, swatch_item, kOktUserItem, &draw_swatch_item, &box);
        g_open.slider = make_slider(opacity_item);
        if (g_open.slider == nullptr)
            return;
        OktInitCursor();
        // The window is shown only now, when both drawing routines and the slider are in place.
        OktShowWindow(dialog_);
        draw_default_button_ring(dialog_);
        disable_menus_for_modal(true);
        // Set right after the menus are turned off, so the destructor turns them on again only if
        // this object turned them off.
        ready_ = true;
    }
    ~MaskDialog()
    {
        // The slider was built on the dialog, so it goes first. Clearing g_open next leaves no
        // dangling slider pointer for draw_opacity_item while the dialog is being closed.
        slider_dispose(g_open.slider);
        g_open = OpenDialog{};
        if (dialog_ == nullptr)
            return;
        if (ready_)
            disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
    }
    // The slider holds the address of opacity_, so a copy of this object would share the slider
    // and dispose of it twice.
    MaskDialog(const MaskDialog&) = delete;
    MaskDialog& operator=(const MaskDialog&) = delete;

    bool ready() const { return ready_; }
    OktDialogRecord* dialog() const { return dialog_; }
    uint32_t color() const { return g_open.color; }
    // Reads the same variable the slider was given by address, cut to the range a mask stores.
    uint16_t opacity() const { return clamped_opacity(opacity_); }

    int16_t next_item()
    {
        // Starts at 0 so that a call that sets no item reads as a cancel: both dialog loops leave
        // on item <= 0.
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        return item;
    }
    // The slider's and the swatch's items; true when the item was one of them.
    bool handle_controls(int16_t item)
    {
        if (item == g_open.swatch_item) {
            pick_color();
            return true;
        }
        if (g_open.slider != nullptr && item == slider_item_) {
            slider_track_item_press(g_open.slider);
            return true;
        }
        return false;
    }

  private:
    DialogSlider* make_slider(int16_t item)
    {
        slider_item_ = item;
        OktSetPort(OktGetDialogPort(dialog_));
        // The width read below is a running maximum, so it is cleared first to keep earlier
        // measurements out of it.
        reset_measured_string_width_max();
        (void)measure_indexed_string(kSliderLabels, kMaskOpacityLabel, kLabelFont, kSliderFontSize);
        const int16_t label_width = measured_string_width_max();
        OktRect box{};
        OktGetDialogItem(dialog_, item, nullptr, nullptr, &box);
        // Leaves the label's width plus 6 on the left and the widest value plus 6 on the right. An
        // item from 20 to 220 with a label 50 wide and a value 24 wide gives a slider from 76 to
        // 190.
        box.left = int16_t(box.left + label_width + 6);
        box.right = int16_t(box.right - string_width_in_font(kWidestValue, kValueFont, kSliderFontSize) - 6);
        uint8_t label[256];
        OktGetIndString(label, kSliderLabels, kMaskOpacityLabel);
        char text[256];
        return slider_new(box, 0, kOpacityMaximum, &opacity_, dialog_, nullptr, pstr_to_cstr(label, text),
                          format_percent_value, kOpacityStep, true);
    }
    void pick_color()
    {
        uint8_t prompt[256];
        OktGetIndString(prompt, kChannelStrings, kMaskPickerPrompt);
        const OktRGBColor in = wide_color(g_open.color);
        OktRGBColor out = in;
        // A cancelled picker leaves the colour and the swatch as they were.
        if (!OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
            return;
        g_open.color = narrow_color(out);
        // This drawing happens outside the dialog's own item drawing, so the port has to be set
        // here.
        OktSetPort(OktGetDialogPort(dialog_));
        draw_swatch_item(dialog_, g_open.swatch_item);
    }

    OktDialogRecord* dialog_ = nullptr;
    OktFixed opacity_;
    int16_t slider_item_ = 0;
    bool ready_ = false;
};

// Turns one radio on and the other off from a single value, so the pair cannot disagree. A nonzero
// value counts as masked.
void set_polarity_radios(OktDialogRecord* dialog, uint8_t view_masked)
{
    OktSetControlValue(dialog_item_control(dialog, kMaskSelectedValues), view_masked == 0 ? 1 : 0);
    OktSetControlValue(dialog_item_control(dialog, kMaskMaskedValues), view_masked != 0 ? 1 : 0);
}

// Only an empty name dims the button. A name that is too long leaves it active and is turned down
// with an alert when OK is pressed.
void dim_ok_while_name_empty(OktDialogRecord* dialog)
{
    uint8_t text[256];
    OktGetDialogItemText(dialog_item_handle(dialog, kMaskName), text);
    if (OktControl* ok = dialog_item_control(dialog, kItemOk))
        OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
}

} // namespace

void draw_mask_color_swatch(const OktRect& rect, uint32_t color)
{
    OktRect inside = rect;
    OktInsetRect(&inside, 1, 1);
    // Drops the top byte, so a colour of 0xFFFF0000 is painted as FF0000. The paint stays one
    // pixel inside the rectangle, where the frame does not cover it.
    paint_in(color & 0xFFFFFF, inside);
    frame_in(0x000000, rect);
}

// True means OK was pressed and the attributes were applied. Otherwise name and mask are left
// untouched. On success the new name is written back, so name must have room for 32 bytes: the
// count and 31 characters.
bool run_mask_attributes_dialog(uint8_t* name, MaskRecord* mask)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || mask == nullptr)
        return false;
    MaskDialog run(kMaskAttributesDialog, mask, kMaskOpacity, kMaskSwatch);
    if (!run.ready())
        return false;
    OktDialogRecord* dialog = run.dialog();
    // Held in a local as exactly 0 or 1, so clicks on the radios do not reach the mask before OK.
    uint8_t view_masked = mask->viewMasked != 0 ? 1 : 0;
    uint8_t shown[kMaskNameBytes];
    copy_counted_cut(name, shown, kMaskNameBytes);
    OktSetDialogItemText(dialog_item_handle(dialog, kMaskName), shown);
    // The range 0 to 32767 is longer than the text can be, so the whole name is selected and
    // typing replaces it.
    OktSelectDialogItemText(dialog, kMaskName, 0, 32767);
    set_polarity_radios(dialog, view_masked);
    uint8_t chosen[256] = {};
    for (;;) {
        // Runs before each wait, so the button follows the name as it stands after the last
        // returned item.
        dim_ok_while_name_empty(dialog);
        const int16_t item = run.next_item();
        if (item == kItemCancel || item <= 0)
            return false;
        if (run.handle_controls(item))
            continue;
        if (item == kMaskNameLabel) {
            OktSelectDialogItemText(dialog, kMaskName, 0, 32767);
        } else if (item == kMaskSelectedValues || item == kMaskMaskedValues) {
            view_masked = item == kMaskMaskedValues ? 1 : 0;
            set_polarity_radios(dialog, view_masked);
        } else if (item == kItemOk) {
            OktGetDialogItemText(dialog_item_handle(dialog, kMaskName), chosen);
            // Accepts 1 to 31 characters. With 32 the alert appears and the loop goes on, with the
            // other edits kept.
            if (chosen[0] >= 1 && chosen[0] <= kMaskDialogNameChars)
                break;
            (void)alert_message(kMaskNameLengthAlert);
        }
    }
    MaskAttributes attributes;
    attributes.color = run.color();
    attributes.opacity = run.opacity();
    attributes.view_masked = view_masked;
    copy_counted_cut(chosen, attributes.name, kMaskNameBytes);
    apply_mask_attributes(document, mask, attributes);
    // chosen passed the length test in the loop, so this copy cuts nothing.
    copy_counted_cut(chosen, name, kMaskDialogNameChars + 1);
    return true;
}

// The same loop without name and polarity, so OK needs no check. Unlike
// run_mask_attributes_dialog, it redraws the document window itself, as its caller does nothing
// more.
bool run_layer_mask_attributes_dialog(LayerMaskRecord* mask)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || mask == nullptr)
        return false;
    MaskDialog run(kLayerMaskAttributesDialog, mask, kLayerMaskOpacity, kLayerMaskSwatch);
    if (!run.ready())
        return false;
    for (;;) {
        const int16_t item = run.next_item();
        if (item == kItemCancel || item <= 0)
            return false;
        if (item == kItemOk)
            break;
        (void)run.handle_controls(item);
    }
    apply_layer_mask_attributes(document, mask, run.color(), run.opacity());
    invalidate_document_window(document);
    return true;
}

// Does nothing for the composite and for layer masks. The steps after the dialog depend on their
// order: the name goes into the mask, the change is recorded from the node, and only then is the
// list rebuilt, which frees the node.
void edit_channel_attributes(ChannelNode* node)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || node == nullptr ||
        (node->kind != kChannelKindDocumentMask && node->kind != kChannelKindFloaterMask))
        return;
    MaskRecord* mask = mask_of(node);
    if (!run_mask_attributes_dialog(node->name, mask))
        return;
    // A rebuild names the new nodes from mask_name, so the name the dialog wrote into the node
    // must reach the mask before that.
    copy_counted_cut(node->name, mask->mask_name, kMaskNameBytes);
    // Recorded so that a replayed script renames and recolours the mask too.
    record_mask_attributes(node);
    // node is gone after this call and must not be used below it.
    rebuild_list_of(document);
    invalidate_document_window(document);
    set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

void mask_attributes_dialog()
{
    // With no current channel the node is null and edit_channel_attributes returns at once.
    edit_channel_attributes(get_current_channel(front_document()));
}

void layer_mask_attributes()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    (void)run_layer_mask_attributes_dialog(layer_mask_of(document->current_floater));
}

void bind_channel_list_commands()
{
    // The routine answers true even when the dialog was cancelled or there was no mask to edit.
    bind_command_routine("mask_attributes_dialog", [](const CommandCall&) {
        mask_attributes_dialog();
        return true;
    });
    bind_command_routine("layer_mask_attributes", [](const CommandCall&) {
        layer_mask_attributes();
        return true;
    });
}
