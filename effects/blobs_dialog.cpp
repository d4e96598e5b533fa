// Dialog 86: the number of blobs, their smallest and largest size, the
// subsample, the fill on a pop-up (menu 2) and the seed, in numeric fields
// checked on OK.
#include "effects/blobs.h"
#include "effects/effect_dialog.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/effect_preview.h"
#include "shell/popup_binding.h"
#include "toolkit/number_text.h"

namespace {

// These are item numbers of dialog 86, so they must stay in step with its resource. Items 1 and 2,
// the OK and Cancel that the modal loop tests, and the labels 8 to 15 appear as plain numbers
// below.
enum : int16_t {
    kItemCount = 3,
    kItemMinimum = 4,
    kItemMaximum = 5,
    kItemSubsample = 6,
    kItemMethodNumber = 7, // hidden
    kItemMethodLabel = 16,
    kItemMethod = 17,
    kItemSeed = 18,
    kItemSeedLabel = 19,
};

// The field a click on a label selects: labels 8 to 15, then the seed's.
int16_t field_of_label(int16_t item)
{
    // Two labels lead to each of the first four fields. 0 means the item is no label, and the
    // modal loop then selects nothing.
    switch (item) {
    case 8:
    case 15:
        return kItemCount;
    case 9:
    case 10:
        return kItemMinimum;
    case 11:
    case 12:
        return kItemMaximum;
    case 13:
    case 14:
        return kItemSubsample;
    case kItemSeedLabel:
        return kItemSeed;
    default:
        return 0;
    }
}

// Kept at file scope because blobs_dialog_release takes no arguments and has to find both the
// binding and its dialog.
PopupBinding g_blobs_popup;
OktDialogRecord* g_blobs_dialog = nullptr;

void blobs_dialog_release()
{
    // The pointer is still null when the dialog could not be had, so there are no popups to
    // dispose of. Disposal comes before the resets because it needs the dialog.
    if (g_blobs_dialog != nullptr)
        dialog_dispose_popups(g_blobs_dialog);
    g_blobs_popup = PopupBinding{};
    g_blobs_dialog = nullptr;
}

void select_field(OktDialogRecord* dialog, int16_t item)
{
    // The range 0 to 32767 takes in the whole text, so typing replaces the old value.
    OktSelectDialogItemText(dialog, item, 0, 32767);
}

void show_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[256] = {};
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

void show_settings(OktDialogRecord* dialog, const BlobSettings& s)
{
    show_number(dialog, kItemCount, s.n);
    set_item_text_fixed1(dialog_item_handle(dialog, kItemMinimum), double(s.min_size));
    set_item_text_fixed1(dialog_item_handle(dialog, kItemMaximum), double(s.max_size));
    show_number(dialog, kItemSubsample, s.subsample);
    show_number(dialog, kItemSeed, s.seed);
    select_field(dialog, kItemCount);
}

// The fields read in the dialog's order into `out`; false, with the field
// at fault selected, after the reader's message.
bool read_settings(OktDialogRecord* dialog, BlobSettings* out)
{
    // All values are read into locals first, so a field that fails leaves `out` untouched.
    double least = 0, most = 0;
    if (!dialog_item_get_real_in_range(dialog_item_handle(dialog, kItemMinimum), &least, kBlobsLeastSize,
                                       kBlobsMostSize)) {
        select_field(dialog, kItemMinimum);
        return false;
    }
    if (!dialog_item_get_real_in_range(dialog_item_handle(dialog, kItemMaximum), &most, kBlobsLeastSize,
                                       kBlobsMostSize)) {
        select_field(dialog, kItemMaximum);
        return false;
    }
    // Equal sizes pass: with 50 and 50, blobs_build gets a radius of 25 + r3 x 0, the same for
    // every blob.
    if (least > most) {
        alert_message(kMessageOutOfRange);
        select_field(dialog, kItemMinimum);
        return false;
    }
    int32_t count = 0, subsample = 0, seed = 0;
    // The order of the entries decides which bad field is reported first. The upper limit of 30000
    // for count and subsample keeps the int16_t conversions below lossless.
    const struct {
        int16_t item;
        int32_t least, most;
        int32_t* value;
    } integers[] = {{kItemCount, 1, kBlobsMostCount, &count},
                    {kItemSubsample, 1, kBlobsMostSubsample, &subsample},
                    {kItemSeed, 0, kBlobsMostSeed, &seed}};
    for (const auto& field : integers)
        if (!dialog_item_get_long(dialog_item_handle(dialog, field.item), field.value, field.least,
                                  field.most)) {
            select_field(dialog, field.item);
            return false;
        }
    out->min_size = float(least);
    out->max_size = float(most);
    out->n = int16_t(count);
    out->subsample = int16_t(subsample);
    out->seed = seed != 0 ? seed : kBlobsZeroSeed;
    return true;
}

} // namespace

bool blobs_settings_dialog(BlobSettings* settings)
{
    OktInitCursor();
    EffectDialogFrame window(kDialogBlobs, &blobs_dialog_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before anything else can return, since the release routine finds the dialog through this
    // pointer.
    g_blobs_dialog = dialog;
    OktHideDialogItem(dialog, kItemMethodNumber);
    int16_t method = settings->method;
    // The popup works on the local `method`, so the caller's setting changes only when OK copies
    // it.
    dialog_popup_bind(&g_blobs_popup, OktCurResFile(), dialog, kDialogBlobs, kItemMethod, kItemMethodLabel,
                      kBlobsMethodMenu, nullptr, &method, nullptr, true, true);
    show_settings(dialog, *settings);
    RomanKeyboard keyboard;
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            // Reading goes into a copy. If a field is refused, the loop goes on with the dialog
            // open and `*settings` unchanged.
            BlobSettings accepted = *settings;
            if (!read_settings(dialog, &accepted))
                continue;
            accepted.method = method;
            *settings = accepted;
            return true;
        }
        // An item of 0 or below ends the dialog like Cancel, rather than looping on without a
        // usable item.
        if (item == 2 || item <= 0)
            return false;
        if (item == kItemMethod) {
            (void)popup_item_click(&g_blobs_popup);
        } else if (const int16_t field = field_of_label(item); field != 0) {
            select_field(dialog, field);
        } else {
            keyboard.again();
        }
    }
}
