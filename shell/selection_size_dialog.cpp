// shell/selection_size_dialog.cpp: dialog 150, the rectangle of a
// rectangular selection by its corner and size or by its two corners.
#include "shell/selection_size_dialog.h"

#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// The order of the numbers matters: the event loop gets from a label to its field by subtraction,
// so 9 and 10 must pair with 5 and 6, and 11 and 12 with 3 and 4.
enum : int16_t {
    kSizeOkItem = 1,
    kSizeCancelItem = 2,
    kTopItem = 3,
    kLeftItem = 4,
    kHeightItem = 5, // bottom in corner mode
    kWidthItem = 6,  // right in corner mode
    kSizeRadio = 7,
    kCornerRadio = 8,
    kHeightLabel = 9,
    kWidthLabel = 10,
    kTopLabel = 11,
    kLeftLabel = 12,
};

constexpr int16_t kLabelsList = 1;
// Each constant is the index of the first of two neighbouring strings; show_mode fetches the
// second by adding 1.
constexpr int16_t kSizeLabels = 268;   // 268 height, 269 width
constexpr int16_t kCornerLabels = 270; // 270 bottom, 271 right
// Upper limit for each number read at OK. It is not applied while the user is still typing.
constexpr int32_t kEdgeMaximum = 10000;

// The dialog's working copy, holding the far corner and the size side by side so that a change of
// mode only needs a redisplay. The caller's rectangle is untouched until OK is accepted.
struct SelectionFields {
    int32_t top, left, bottom, right, height, width;
    int16_t mode;
};

void set_item_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    // The longest 32-bit number, -2147483648, takes eleven characters, so 32 bytes are enough for
    // any value.
    uint8_t text[32];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// The range up to 32767 covers the whole text whatever its length, so the next key typed replaces
// it.
void select_item_text(OktDialogRecord* dialog, int16_t item)
{
    OktSelectDialogItemText(dialog, item, 0, 32767);
}

// Items 5 and 6 show the size or the far corner, with their labels and radio buttons.
void show_mode(OktDialogRecord* dialog, const SelectionFields& f)
{
    const bool size = f.mode == kSelectionSizeMode;
    OktSetControlValue(reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kSizeRadio)), size ? 1 : 0);
    OktSetControlValue(reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kCornerRadio)), size ? 0 : 1);
    const int16_t first_label = size ? kSizeLabels : kCornerLabels;
    uint8_t text[256];
    OktGetIndString(text, kLabelsList, first_label);
    OktSetDialogItemText(dialog_item_handle(dialog, kHeightLabel), text);
    OktGetIndString(text, kLabelsList, int16_t(first_label + 1));
    OktSetDialogItemText(dialog_item_handle(dialog, kWidthLabel), text);
    // Both fields are rewritten from the working copy, so text that was not yet a number gives way
    // to the last value read.
    set_item_number(dialog, kHeightItem, size ? f.height : f.bottom);
    set_item_number(dialog, kWidthItem, size ? f.width : f.right);
}

// A field being typed in: read without messages; a text that is not a
// number yet leaves the value as it was.
void read_typed(OktDialogRecord* dialog, int16_t item, int32_t* value)
{
    (void)dialog_item_get_long(dialog_item_handle(dialog, item), value, 1, 0);
}

// Keeps the dependent values in step with the field just typed in.
void field_typed(OktDialogRecord* dialog, int16_t item, SelectionFields& f)
{
    // The mode decides what gives way. With top 10, height 50 and bottom 60, typing a top of 20
    // moves the bottom to 70 in size mode, but in corner mode the bottom stays and the height
    // shrinks to 40.
    const bool size = f.mode == kSelectionSizeMode;
    switch (item) {
    case kTopItem:
        read_typed(dialog, item, &f.top);
        if (size)
            f.bottom = f.top + f.height;
        else
            f.height = f.bottom - f.top;
        break;
    case kLeftItem:
        read_typed(dialog, item, &f.left);
        if (size)
            f.right = f.left + f.width;
        else
            f.width = f.right - f.left;
        break;
    // This item holds the height or the bottom. The one on show is read and the other is worked
    // out from it and the top, which keeps bottom equal to top plus height.
    case kHeightItem:
        if (size) {
            read_typed(dialog, item, &f.height);
            f.bottom = f.top + f.height;
        } else {
            read_typed(dialog, item, &f.bottom);
            f.height = f.bottom - f.top;
        }
        break;
    case kWidthItem:
        if (size) {
            read_typed(dialog, item, &f.width);
            f.right = f.left + f.width;
        } else {
            read_typed(dialog, item, &f.right);
            f.width = f.right - f.left;
        }
        break;
    default:
        break;
    }
}

// kKeepOpen leaves the dialog up with the typed text for correction; kAccept lets the caller's
// rectangle be replaced.
enum class OkVerdict { kKeepOpen, kAccept };

// OK: every field read with its range; the rectangle must lie in the image
// (less the view's reduction factor at the far edges).
OkVerdict confirm(OktDialogRecord* dialog, SelectionFields& f, const DocumentRecord& document)
{
    // The fields are read again because the working copy may lag behind a text that was not a
    // number. Reading stops at the first field that fails.
    if (!dialog_item_get_long(dialog_item_handle(dialog, kTopItem), &f.top, 0, kEdgeMaximum) ||
        !dialog_item_get_long(dialog_item_handle(dialog, kLeftItem), &f.left, 0, kEdgeMaximum))
        return OkVerdict::kKeepOpen;
    if (f.mode == kSelectionSizeMode) {
        if (!dialog_item_get_long(dialog_item_handle(dialog, kHeightItem), &f.height, 0, kEdgeMaximum) ||
            !dialog_item_get_long(dialog_item_handle(dialog, kWidthItem), &f.width, 0, kEdgeMaximum))
            return OkVerdict::kKeepOpen;
        f.bottom = f.top + f.height;
        f.right = f.left + f.width;
    } else {
        if (!dialog_item_get_long(dialog_item_handle(dialog, kHeightItem), &f.bottom, 0, kEdgeMaximum) ||
            !dialog_item_get_long(dialog_item_handle(dialog, kWidthItem), &f.right, 0, kEdgeMaximum))
            return OkVerdict::kKeepOpen;
        // The far corner may have been typed above or left of the near one: top 40 and bottom 30
        // give a height of -10, and the dialog stays open.
        f.height = f.bottom - f.top;
        f.width = f.right - f.left;
        if (f.height <= 0 || f.width <= 0)
            return OkVerdict::kKeepOpen;
    }
    // The view's reduction factor (1 / zoom below 100 %, else 1) in whole pixels.
    const int32_t factor = picture_reduction_factor(document) >> 16;
    // The far edges must stay the factor short of the image's size: in an image 800 wide, the
    // right edge may reach 799 at factor 1 and 798 at factor 2.
    if (f.bottom >= 0 && f.bottom <= document.height - factor && f.right >= 0 &&
        f.right <= document.width - factor)
        return OkVerdict::kAccept;
    stop_alert(kSelectionSizeAlertId);
    return OkVerdict::kKeepOpen;
}

} // namespace

bool selection_size_dialog(OktRect* rect, int16_t* size_mode)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kSelectionSizeDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // A stored mode other than the corner mode is taken as size mode, so the radio buttons and
    // fields have a defined state from the start.
    SelectionFields f{rect->top,
                      rect->left,
                      rect->bottom,
                      rect->right,
                      rect->bottom - rect->top,
                      rect->right - rect->left,
                      *size_mode == kSelectionCornerMode ? kSelectionCornerMode : kSelectionSizeMode};
    // Top and left mean the same in both modes, so they are filled once; show_mode handles the two
    // fields that change meaning.
    set_item_number(dialog, kTopItem, f.top);
    set_item_number(dialog, kLeftItem, f.left);
    show_mode(dialog, f);
    select_item_text(dialog, kTopItem);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);

    bool confirmed = false;
    // Paired with the call after the loop. The loop has no return inside it, so the menus come
    // back after OK and Cancel alike.
    disable_menus_for_modal(true);
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        switch (item) {
        case kSizeOkItem:
            // Narrowing to 16 bits loses nothing after acceptance: each number read is at most
            // 10000, so a sum of two is at most 20000.
            if (confirm(dialog, f, *document) == OkVerdict::kAccept) {
                *rect = OktRect{int16_t(f.top), int16_t(f.left), int16_t(f.bottom), int16_t(f.right)};
                *size_mode = f.mode;
                confirmed = true;
                open = false;
            }
            break;
        case kTopItem:
        case kLeftItem:
        case kHeightItem:
        case kWidthItem:
            field_typed(dialog, item, f);
            break;
        case kSizeRadio:
        case kCornerRadio:
            // The rectangle itself does not change with the mode: a top of 10 and height of 50 are
            // simply shown as a bottom of 60.
            f.mode = item == kSizeRadio ? kSelectionSizeMode : kSelectionCornerMode;
            show_mode(dialog, f);
            break;
        case kHeightLabel:
        case kWidthLabel:
            // A click on a label selects its field: the width label gives 10 - 9 + 5 = 6.
            select_item_text(dialog, int16_t(item - kHeightLabel + kHeightItem));
            break;
        case kTopLabel:
        case kLeftLabel:
            // The same for the near corner: the left label gives 12 - 11 + 3 = 4.
            select_item_text(dialog, int16_t(item - kTopLabel + kTopItem));
            break;
        default: // Cancel, or the dialog went away
            open = false;
            break;
        }
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    return confirmed;
}
