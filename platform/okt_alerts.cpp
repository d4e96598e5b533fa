#include "platform/okt_alerts.h"

#include "platform/okt_dialogs_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"

#include <algorithm>

namespace {

constexpr OktResType kAlertResType = OktFourCC("ALRT");
constexpr OktResType kAlertItemsResType = OktFourCC("DITL");

// The layer's icons of the alert kinds.
enum AlertIcon : int16_t { kNoIcon = -1, kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };
constexpr OktRect kIconRect{10, 20, 42, 52};

// Bits of one stage.
constexpr uint16_t kStageBeeps = 0x3;
constexpr uint16_t kStageShown = 0x4;
constexpr uint16_t kStageSecondDefault = 0x8;
constexpr int kLastStage = 3;

struct AlertStage {
    int16_t alertID = 0;
    int stage = -1; // of the last alert shown; -1: none yet
};

AlertStage& alert_stage()
{
    static AlertStage s;
    return s;
}

// The stage (0-based) this showing of `alertID` is at.
int next_stage(int16_t alertID)
{
    AlertStage& s = alert_stage();
    s.stage = s.stage >= 0 && s.alertID == alertID ? std::min(s.stage + 1, kLastStage) : 0;
    s.alertID = alertID;
    return s.stage;
}

// Centred horizontally; the top as stored, below the menu bar.
OktRect place_alert(const OktRect& stored)
{
    const OktRect screen = OktScreenBounds();
    const int32_t width = int32_t(stored.right) - stored.left;
    const int32_t height = int32_t(stored.bottom) - stored.top;
    const int32_t left = screen.left + (int32_t(screen.right) - screen.left - width) / 2;
    const int32_t top = std::max<int32_t>(stored.top, screen.top + OktGetMBarHeight());
    return OktRect{int16_t(top), int16_t(left), int16_t(std::min<int32_t>(top + height, INT16_MAX)),
                   int16_t(std::min<int32_t>(left + width, INT16_MAX))};
}

// The default ring: an item after the alert's own, so that every update draws it.
void draw_default_ring(OktDialogRecord* dialog, int16_t)
{
    const OktDialogItem* button = dialog_item(dialog, dialog->aDefItem);
    if (!button || dialog_item_hidden(*button))
        return;
    OktRect ring = button->rect;
    OktInsetRect(&ring, -4, -4);
    OktPenSize(3, 3);
    OktFrameRoundRect(&ring, 16, 16);
    OktPenNormal();
}

// The items the layer adds to an alert's own: its icon and the default
// ring, both disabled, so that they draw with the alert but are never hit.
// The ring's item number, or 0 when the default item is no button.
int16_t add_alert_items(std::vector<OktItemTemplate>& items, AlertIcon icon, int16_t defaultItem)
{
    if (icon != kNoIcon) {
        OktItemTemplate t;
        t.rect = kIconRect;
        t.type = kOktIconItem | kOktItemDisable;
        t.resID = icon;
        items.push_back(t);
    }
    if (size_t(defaultItem) > items.size() || items[size_t(defaultItem - 1)].type != kOktButtonItem)
        return 0;
    OktItemTemplate t;
    t.rect = items[size_t(defaultItem - 1)].rect;
    OktInsetRect(&t.rect, -4, -4);
    t.type = kOktUserItem | kOktItemDisable;
    items.push_back(t);
    return int16_t(items.size());
}

int16_t run_alert(int16_t alertID, OktModalFilterProc filter, AlertIcon icon)
{
    OktAlertTemplate t;
    if (!read_dialog_resource(kAlertResType, alertID, OktReadAlertTemplate, t))
        return -1;
    const auto stage = uint16_t(t.stages >> (4 * next_stage(alertID)));
    for (int beep = 0; beep < (stage & kStageBeeps); ++beep)
        OktSysBeep(1);
    if (!(stage & kStageShown))
        return -1;
    std::vector<OktItemTemplate> items;
    if (!read_dialog_resource(kAlertItemsResType, t.itemsID, OktReadItemList, items))
        return -1;
    const int16_t defaultItem = (stage & kStageSecondDefault) ? 2 : 1;
    const int16_t ring = add_alert_items(items, icon, defaultItem);
    const OktRect bounds = place_alert(t.bounds);
    OktDialogRecord* dialog =
        make_dialog(nullptr, bounds, nullptr, false, kOktPlainBoxProc, kOktDialogInFront, false, 0, items);
    if (!dialog)
        return -1;
    dialog->aDefItem = defaultItem;
    dialog->cancelItem = defaultItem == 1 ? 2 : 1;
    if (ring)
        OktSetDialogItem(dialog, ring, kOktUserItem | kOktItemDisable, &draw_default_ring,
                         &items.back().rect);
    OktShowWindow(dialog);
    int16_t hit = 0;
    run_modal_dialog(dialog, filter, &hit);
    OktDisposeDialog(dialog);
    return hit;
}

} // namespace

int16_t OktAlert(int16_t alertID, OktModalFilterProc filter)
{
    return run_alert(alertID, filter, kNoIcon);
}

int16_t OktStopAlert(int16_t alertID, OktModalFilterProc filter)
{
    return run_alert(alertID, filter, kStopIcon);
}

int16_t OktNoteAlert(int16_t alertID, OktModalFilterProc filter)
{
    return run_alert(alertID, filter, kNoteIcon);
}

int16_t OktCautionAlert(int16_t alertID, OktModalFilterProc filter)
{
    return run_alert(alertID, filter, kCautionIcon);
}

void OktHeadlessResetAlertStage()
{
    alert_stage() = AlertStage{};
}
