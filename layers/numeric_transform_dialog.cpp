// layers/numeric_transform_dialog.cpp: the Set Transform dialog (66): the
// current transformed floater's transform as two scales in percent, an angle
// and a slant in degrees, the retain-mask option and the interpolation.
#include "layers/numeric_transform.h"

#include "layers/floater_transform.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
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

// Runs the Set Transform dialog from the command routine through to the applied transform. The
// numbers live in a local SetTransformFields, filled from the current floater; hits on the
// controls edit that copy, and the floater itself is not changed until OK. OK reads the four texts
// again, closes the dialog and hands the fields to apply_set_transform_fields, while Cancel drops
// them. A frame object owns the open dialog, the disabled menus and the keyboard script, so each
// return after opening restores them.
enum : int16_t {
    kSetItemHScale = 3,
    kSetItemVScale = 4,
    kSetItemConstrain = 5,
    kSetItemAngle = 6,
    kSetItemSlant = 7,
    kSetItemRetain = 8,
    kSetItemNearest = 9,
    kSetItemBilinear = 10,
    kSetItemFirstLabel = 11,
    kSetItemLastLabel = 18,
};
constexpr int16_t kSetGroupFrames[3] = {20, 22, 24};
constexpr int16_t kSetHiddenTitles[3] = {21, 23, 25};
// Labels 11..18 and the field each selects.
constexpr int16_t kSetLabelField[8] = {kSetItemHScale, kSetItemVScale, kSetItemAngle,  kSetItemAngle,
                                       kSetItemSlant,  kSetItemSlant,  kSetItemHScale, kSetItemVScale};

// ^0 the source's height, ^1 its width.
void set_source_size_texts(const FloaterRecord* source)
{
    uint8_t height[32] = {}, width[32] = {};
    OktNumToString(source->bounds.bottom - source->bounds.top, height);
    OktNumToString(source->bounds.right - source->bounds.left, width);
    // Set before the dialog is opened, so that its texts can take up the sizes.
    OktParamText(height, width, nullptr, nullptr);
}

void draw_set_transform_group(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // The corners go in as top before left and bottom before right.
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

void set_check(OktDialogRecord* dialog, int16_t item, bool on)
{
    // An item without a control is passed over.
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

void show_field(OktDialogRecord* dialog, const SetTransformFields& fields, int16_t item)
{
    double value = 0.0;
    set_transform_item_value(fields, item, &value);
    // The text holds one decimal, and OK reads the texts back, so an untouched angle of 33.34
    // degrees is applied as 33.3.
    set_item_text_fixed1(dialog_item_handle(dialog, item), value);
}

void show_fields(OktDialogRecord* dialog, const SetTransformFields& fields)
{
    for (int16_t item : {kSetItemHScale, kSetItemVScale, kSetItemAngle, kSetItemSlant})
        show_field(dialog, fields, item);
    set_check(dialog, kSetItemConstrain, fields.constrain != 0);
    set_check(dialog, kSetItemRetain, fields.retain_mask != 0);
    // Items 9 and 10 work as a pair of radio buttons: both are set each time so that exactly one
    // is on.
    set_check(dialog, kSetItemNearest, fields.interpolation == 0);
    set_check(dialog, kSetItemBilinear, fields.interpolation != 0);
}

bool set_transform_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The standard handling comes first; true means the event is used up and item holds the hit.
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // An event that is not the dialog's goes to the general modal dispatch, and when that answers
    // false the dialog ends as if cancelled.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kItemCancel;
        return true;
    }
    return false;
}

// OK: both scales within 1..1000 (the range alert otherwise), the angle and
// the slant any real but a slant of 80 to 90 (the alert sound).
bool read_accepted(OktDialogRecord* dialog, const FloaterRecord* source, SetTransformFields* fields)
{
    double h = 0.0, v = 0.0, angle = 0.0, slant = 0.0;
    // The fields are read in order and the first bad one stops the rest, so one attempt raises one
    // complaint. A range with its low end above its high end, 0.0 to -1.0, stands for no limits.
    if (!dialog_item_get_real_in_range(dialog_item_handle(dialog, kSetItemHScale), &h,
                                       kSetTransformScaleMinimum, kSetTransformScaleMaximum) ||
        !dialog_item_get_real_in_range(dialog_item_handle(dialog, kSetItemVScale), &v,
                                       kSetTransformScaleMinimum, kSetTransformScaleMaximum) ||
        !dialog_item_get_real_in_range(dialog_item_handle(dialog, kSetItemAngle), &angle, 0.0, -1.0) ||
        !dialog_item_get_real_in_range(dialog_item_handle(dialog, kSetItemSlant), &slant, 0.0, -1.0)) {
        // The dialog stays open after a refusal, so ^0 and ^1 are given the source's sizes again.
        set_source_size_texts(source);
        return false;
    }
    if (!set_transform_slant_allowed(slant)) {
        OktSysBeep(1);
        return false;
    }
    // Edits go to a copy, so a failure halfway leaves the caller's fields whole.
    SetTransformFields read = *fields;
    // With constrain on, each scale would overwrite the other: 150 and then 200 would end as 200
    // for both. It is off while the texts are read and put back afterwards.
    read.constrain = 0;
    // What can still fail is a number too large for 16.16: an angle of 2000000 degrees is about
    // 34907 radians, past the limit of 32768.
    if (!set_transform_item_edited(&read, kSetItemHScale, h) ||
        !set_transform_item_edited(&read, kSetItemVScale, v) ||
        !set_transform_item_edited(&read, kSetItemAngle, angle) ||
        !set_transform_item_edited(&read, kSetItemSlant, slant)) {
        OktSysBeep(1);
        return false;
    }
    read.constrain = fields->constrain;
    *fields = read;
    return true;
}

// Closes the dialog and gives the menus and the keyboard back on every way out.
class SetTransformDialog {
  public:
    explicit SetTransformDialog(OktDialogRecord* dialog) : dialog_(dialog) {}
    ~SetTransformDialog() { close(); }
    // A second owner would dispose of the same dialog twice.
    SetTransformDialog(const SetTransformDialog&) = delete;
    SetTransformDialog& operator=(const SetTransformDialog&) = delete;
    void roman()
    {
        // Switches once only; a second switch would overwrite the saved script with the Roman one.
        // If the switch did not happen, the next call tries again.
        if (!switched_)
            switched_ = keyboard_script_to_roman(saved_script_);
    }
    void close()
    {
        // Makes a second call harmless: OK closes explicitly and the destructor then runs too.
        if (dialog_ == nullptr)
            return;
        OktDisposeDialog(dialog_);
        dialog_ = nullptr;
        disable_menus_for_modal(false);
        if (switched_)
            keyboard_script_restore(saved_script_);
        switched_ = false;
    }

  private:
    OktDialogRecord* dialog_;
    int16_t saved_script_ = 0;
    bool switched_ = false;
};

bool set_transform_routine(const CommandCall&)
{
    (void)set_transform_dialog();
    // True whether a transform was applied or the dialog was cancelled or never opened.
    return true;
}

} // namespace

bool set_transform_dialog()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    FloaterRecord* floater = document->current_floater;
    SetTransformFields fields;
    FloaterRecord* source = set_transform_source_of(floater);
    // Both tests are needed: the source supplies the size and the centre, the fields supply the
    // numbers. Without either, no dialog appears.
    if (source == nullptr || !set_transform_fields_of(floater, &fields))
        return false;
    OktInitCursor();
    set_source_size_texts(source);
    OktDialogRecord* dialog = open_dialog(kDialogSetTransform, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // From here on each return closes the dialog through the destructor.
    SetTransformDialog frame(dialog);
    for (int i = 0; i < 3; ++i) {
        OktHideDialogItem(dialog, kSetHiddenTitles[i]);
        OktRect box{};
        OktGetDialogItem(dialog, kSetGroupFrames[i], nullptr, nullptr, &box);
        // The box is read and put back unchanged; only the item's kind and its drawing routine are
        // replaced. The disable flag keeps clicks on a frame from being reported as hits.
        OktSetDialogItem(dialog, kSetGroupFrames[i], kOktUserItem | kOktItemDisable,
                         &draw_set_transform_group, &box);
    }
    // Filled in before the window is shown, so it never appears with empty fields.
    show_fields(dialog, fields);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    OktSelectDialogItemText(dialog, kSetItemHScale, 0, 32767);
    frame.roman();
    for (;;) {
        int16_t item = 0;
        OktModalDialog(set_transform_filter, &item);
        switch (item) {
        case kItemOk:
            // A refused entry goes back to the loop with the dialog still open and the texts as
            // typed.
            if (!read_accepted(dialog, source, &fields))
                continue;
            // The check box itself decides at OK; without a control the option is off.
            fields.retain_mask = 0;
            if (OktControl* retain = dialog_item_control(dialog, kSetItemRetain))
                fields.retain_mask = OktGetControlValue(retain) != 0 ? 1 : 0;
            // Closed before the floater is rendered and redrawn, so the dialog is gone and the
            // menus are back by then.
            frame.close();
            return apply_set_transform_fields(floater, fields);
        // Also reached from the filter; the floater has not been touched.
        case kItemCancel:
            return false;
        // Only the other field's text is rewritten, since rewriting the one being typed in would
        // disturb the entry.
        case kSetItemHScale:
        case kSetItemVScale:
            // Live while typing: the other scale follows under constrain.
            if (set_transform_item_edited(&fields, item,
                                          dialog_item_get_real(dialog_item_handle(dialog, item))) &&
                fields.constrain)
                show_field(dialog, fields, item == kSetItemHScale ? kSetItemVScale : kSetItemHScale);
            break;
        // A value that cannot be used is ignored without a sound here; OK checks the text again
        // and complains.
        case kSetItemAngle:
        case kSetItemSlant:
            (void)set_transform_item_edited(&fields, item,
                                            dialog_item_get_real(dialog_item_handle(dialog, item)));
            break;
        case kSetItemConstrain:
            // Turning constrain on does not level the scales at once; they become equal at the
            // next accepted edit of either one.
            fields.constrain = fields.constrain ? 0 : 1;
            set_check(dialog, kSetItemConstrain, fields.constrain != 0);
            break;
        case kSetItemRetain:
            fields.retain_mask = fields.retain_mask ? 0 : 1;
            set_check(dialog, kSetItemRetain, fields.retain_mask != 0);
            break;
        case kSetItemNearest:
        case kSetItemBilinear:
            fields.interpolation = item == kSetItemBilinear ? 1 : 0;
            set_check(dialog, kSetItemNearest, fields.interpolation == 0);
            set_check(dialog, kSetItemBilinear, fields.interpolation != 0);
            break;
        default:
            if (item >= kSetItemFirstLabel && item <= kSetItemLastLabel) {
                // A click on a label selects its field's whole text: item 13 has index 2 and leads
                // to the angle.
                OktSelectDialogItemText(dialog, kSetLabelField[item - kSetItemFirstLabel], 0, 32767);
                frame.roman();
            }
            break;
        }
    }
}

void bind_numeric_transform_commands()
{
    // The name must match the one the command table uses for this routine.
    bind_command_routine("set_transform_dialog", set_transform_routine);
}
