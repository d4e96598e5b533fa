// shell/ruler_dialogs.cpp: the guide options dialog (142) and the ruler
// units dialog (149).
#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/dialog_units.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "shell/rulers.h"
#include "shell/rulers_internal.h"
#include "toolkit/system_services.h"

#include <cmath>

namespace {

// Item numbers of the guide options dialog. Item lookups and the switch on the clicked item both
// go by these numbers, so they must agree with the dialog's item list.
enum : int16_t {
    kGuideOk = 1,
    kGuideCancel = 2,
    kGuideKindText = 3,
    kGuidePosition = 4,
    kGuideUnitText = 5,
    kGuideSwatch = 6,
    kGuideLocked = 7,
    kGuideApplyAll = 8,
    kGuideDeleteAll = 9,
};

enum : int16_t {
    kUnitsOk = 1,
    kUnitsCancel = 2,
    kUnitsPopup = 3,
    kUnitsLabel = 4,
};

// Draw procedure of the swatch item, installed by guide_options_dialog and also called directly by
// redraw_swatch. It paints the colour under edit, so a pick shows before OK stores it in the
// guide.
void draw_guide_swatch(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktRect inner = box;
    OktInsetRect(&inner, 1, 1);
    const OktRGBColor color = ruler_rgb(guide_dialog_color);
    OktRGBForeColor(&color);
    OktPaintRect(&inner);
    const OktRGBColor black{};
    // Black is set again before framing, so the outline is black whatever the colour inside.
    OktRGBForeColor(&black);
    OktFrameRect(&box);
}

void redraw_swatch(OktDialogRecord* dialog)
{
    const WindowPort port_scope(OktGetDialogPort(dialog));
    draw_guide_swatch(dialog, kGuideSwatch);
}

OktControl* check_box(OktDialogRecord* dialog, int16_t item)
{
    return dialog_item_control(dialog, item);
}

// A click on a check box only reports its item; the value changes here. The guide options dialog
// reads both boxes back at OK.
void toggle_box(OktDialogRecord* dialog, int16_t item)
{
    OktControl* box = check_box(dialog, item);
    if (box != nullptr)
        OktSetControlValue(box, OktGetControlValue(box) != 0 ? 0 : 1);
}

bool box_on(OktDialogRecord* dialog, int16_t item)
{
    const OktControl* box = check_box(dialog, item);
    return box != nullptr && OktGetControlValue(box) != 0;
}

void set_item_string(OktDialogRecord* dialog, int16_t item, int16_t list, int16_t index)
{
    uint8_t text[256];
    OktGetIndString(text, list, index);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// Changes guide_dialog_color only, and leaves it alone when the picker is cancelled. The guide
// itself gets the colour at OK.
void pick_guide_color()
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, kGuideColorPrompt);
    const OktRGBColor in = ruler_rgb(guide_dialog_color);
    OktRGBColor out{};
    if (!OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
        return;
    // A 16-bit component goes back to 8 bits by dividing by 257, because 255 x 257 = 65535: 65535
    // gives 255 and 32896 gives 128. Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
    guide_dialog_color =
        (uint32_t(out.red / 257) << 16) | (uint32_t(out.green / 257) << 8) | uint32_t(out.blue / 257);
}

// Return and Escape as every dialog takes them; the other windows (the
// rulers behind the units dialog among them) are served meanwhile, and a
// dispatcher that ends the loop ends the dialog as a cancel.
bool ruler_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // Events that are not the dialog's go to the shared dispatcher. When it returns false, item 0
    // is reported, which matches no named item and so takes the default branch of either dialog's
    // loop.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = 0;
        return true;
    }
    return false;
}

// A change of unit redraws only the rulers: the rest of the window shows
// nothing that depends on it, and its scroll bars are not redrawn behind a dialog.
void invalidate_rulers(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr)
        return;
    const WindowPort port_scope(document->window);
    const OktRect port = document->window->portRect;
    for (const OktRect& r :
         {horizontal_ruler_strip(port), vertical_ruler_strip(port), ruler_corner_box(port)})
        OktInvalRect(&r);
}

} // namespace

// Edits one guide through copies: position, colour and the two boxes are gathered while the dialog
// runs and written back only at OK, so a cancel has nothing to undo. `vertical` names the list the
// guide belongs to, and so whether the picture's width or height limits its position.
void guide_options_dialog(Guide* guide, bool vertical)
{
    DocumentRecord* document = front_document();
    if (guide == nullptr || document == nullptr || document->ruler_settings == nullptr)
        return;
    // Unit and resolution are read once, so the number shown, its upper limit and the conversion
    // back all use the same scale.
    const int16_t unit = document->ruler_settings->unit;
    const double resolution = document->resolution;
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kGuideOptionsDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    guide_dialog_color = guide->color;
    // The position is in picture pixels as 16.16 fixed point: 6553600 is 100.0. It keeps the
    // guide's exact value until an acceptable number is entered, so OK without an edit does not
    // round it to the digits shown.
    int32_t position = guide->position;
    set_item_string(dialog, kGuideKindText, kGeneralMessagesList,
                    vertical ? kVerticalGuideText : kHorizontalGuideText);
    dialog_item_set_real(dialog_item_handle(dialog, kGuidePosition),
                         pixels_to_units(position / 65536.0, unit, resolution, 0.0),
                         unit == kUnitPixels ? 1 : 0);
    set_item_string(dialog, kGuideUnitText, kRulerUnitNamesList, unit);
    OktSetDialogItem(dialog, kGuideSwatch, kOktUserItem, &draw_guide_swatch, nullptr);
    OktSetControlValue(check_box(dialog, kGuideLocked), guide->locked != 0 ? 1 : 0);
    OktSetControlValue(check_box(dialog, kGuideApplyAll), apply_color_to_all_guides != 0 ? 1 : 0);
    OktSelectDialogItemText(dialog, kGuidePosition, 0, 32767);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    const double maximum =
        pixels_to_units(vertical ? document->width : document->height, unit, resolution, 0.0);

    disable_menus_for_modal(true);
    bool deleted_all = false;
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(ruler_dialog_filter, &item);
        switch (item) {
        case kGuideOk:
            guide->position = position;
            guide->color = guide_dialog_color;
            guide->locked = box_on(dialog, kGuideLocked) ? 1 : 0;
            apply_color_to_all_guides = box_on(dialog, kGuideApplyAll) ? 1 : 0;
            // A typed position can pass its neighbours: the list stays in order.
            resort_guide(guide, vertical);
            if (apply_color_to_all_guides != 0)
                set_all_guide_colors(guide_dialog_color);
            set_picture_changed(&document->changed, &kPictureChanged);
            open = false;
            break;
        // An entry that fails the range check leaves the last good position in place. An accepted
        // one is turned into pixels and rounded to the nearest 65536th, as adding 0.5 before
        // truncating does for values of 0 and up: 12.25 pixels become 802816.
        case kGuidePosition: {
            double value = 0.0;
            if (dialog_item_get_real_in_range(dialog_item_handle(dialog, kGuidePosition), &value, 0.0,
                                              maximum))
                position = int32_t(std::trunc(units_to_pixels(value, unit, resolution, 0.0) * 65536.0 + 0.5));
            break;
        }
        case kGuideSwatch:
            pick_guide_color();
            redraw_swatch(dialog);
            break;
        case kGuideLocked:
        case kGuideApplyAll:
            toggle_box(dialog, item);
            break;
        case kGuideDeleteAll:
            // Only answer 1 confirms. The deletion is just noted here and carried out once the
            // dialog is gone; edits made in the dialog are dropped, since the OK branch does not
            // run.
            if (caution_alert(kDeleteAllGuidesAlertId) == 1) {
                deleted_all = true;
                open = false;
            }
            break;
        // A click on either label puts the selection back into the number field.
        case kGuideKindText:
        case kGuideUnitText:
            OktSelectDialogItemText(dialog, kGuidePosition, 0, 32767);
            break;
        default: // Cancel, or the dispatcher ended the loop
            open = false;
            break;
        }
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    // The guide is among those freed: nothing may touch it after this.
    if (deleted_all)
        delete_all_guides();
}

// Unlike the guide dialog, this one writes as it goes: each choice goes straight into the
// document's settings so that the rulers can follow, and any ending but OK puts the first unit
// back.
void ruler_units_dialog()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->ruler_settings == nullptr)
        return;
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kRulerUnitsDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    const int16_t started_with = document->ruler_settings->unit;
    // The popup needs a choice it can show, so a unit outside pixels to picas appears as inches.
    // `started_with` keeps the stored value for the cancel path.
    int16_t chosen =
        started_with >= kUnitPixels && started_with <= kUnitPicas ? started_with : int16_t(kUnitInches);
    PopupBinding popup;
    // The binding is given the address of `chosen`, which must therefore stay alive until
    // popup_binding_dispose. After a successful popup_item_click it holds the new unit.
    dialog_popup_bind(&popup, OktCurResFile(), dialog, kRulerUnitsDialogId, kUnitsPopup, kUnitsLabel,
                      kRulerUnitsMenuId, nullptr, &chosen, nullptr, true, true);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    bool kept = false;
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(ruler_dialog_filter, &item);
        switch (item) {
        case kUnitsOk:
            kept = true;
            open = false;
            break;
        case kUnitsPopup:
            // The rulers behind the dialog follow each choice at once.
            if (popup_item_click(&popup)) {
                document->ruler_settings->unit = chosen;
                invalidate_rulers(document);
            }
            break;
        default: // Cancel, or the dispatcher ended the loop
            open = false;
            break;
        }
    }
    disable_menus_for_modal(false);
    // The binding and the popups go before the dialog that contains them.
    popup_binding_dispose(&popup);
    dialog_dispose_popups(dialog);
    OktDisposeDialog(dialog);
    // The document counts as changed only at OK. A cancel redraws the rulers only when a choice
    // had really altered the unit.
    if (kept) {
        set_picture_changed(&document->changed, &kPictureChanged);
    } else if (document->ruler_settings->unit != started_with) {
        document->ruler_settings->unit = started_with;
        invalidate_rulers(document);
    }
}
