// shell/network_settings.cpp: the network settings record, its 'INET' 1
// resource and its preferences page (dialog 220).
#include "shell/network_settings.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/counted_slot_internal.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/modal_page_events.h"
#include "shell/popup_binding.h"
#include "shell/preferences_dialog.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kNetOkItem = 1;
constexpr int16_t kNetCancelItem = 2;
constexpr int16_t kNetLabelItem = 3;
constexpr int16_t kNetAddressItem = 4;
constexpr int16_t kNetFrameItems[] = {5, 7};
constexpr int16_t kNetPagePopupItem = 6;
constexpr int kNetTextLimit = 63;
// One byte of the slot holds the count, so the text can use the rest.
constexpr int kNetFolderLimit = kNetworkFolderSlotSize - 1;

void set_address_field(OktDialogRecord* dialog, const NetworkSettings& record)
{
    OktSetDialogItemText(dialog_item_handle(dialog, kNetAddressItem), record.web_address);
}

void take_address_field(OktDialogRecord* dialog, NetworkSettings* record)
{
    uint8_t text[256] = {0};
    OktGetDialogItemText(dialog_item_handle(dialog, kNetAddressItem), text);
    // Clearing the whole field first leaves no tail of a longer old address behind the new one.
    std::memset(record->web_address, 0, sizeof record->web_address);
    pstr_copy_to_str63(record->web_address, text);
}

// Returns confirmed, cancelled or the number of another page. `page` is a reference to the
// variable the popup is bound to, so it holds the new choice as soon as popup_item_click reports
// one.
int16_t run_network_page(OktDialogRecord* dialog, PopupBinding& pages, const int16_t& page)
{
    for (;;) {
        OktSetPort(OktGetDialogPort(dialog));
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            // An idle hook that says stop (tests) cancels.
            if (!OktWaitForInput(1))
                return kPreferencesCancelled;
            continue;
        }
        // Updates and system events of the page itself also go to the dispatcher, together with
        // the events of other windows.
        if (!is_modal_page_event(event)) {
            if (!modal_event_dispatch(&event, dialog, nullptr, nullptr))
                return kPreferencesCancelled;
            continue;
        }
        switch (modal_dialog_item_hit(dialog, &event)) {
        case kNetOkItem:
            return kPreferencesConfirmed;
        case kNetCancelItem:
            return kPreferencesCancelled;
        case kNetLabelItem:
            // A click on the label selects the whole address; 32767 stands for the end of the
            // text.
            OktSelectDialogItemText(dialog, kNetAddressItem, 0, 32767);
            break;
        case kNetPagePopupItem:
            if (popup_item_click(&pages))
                return page;
            break;
        default:
            break;
        }
    }
}

} // namespace

NetworkSettings& network_settings_record()
{
    // Made from the defaults at the first call, which reads a string list, so the resources must
    // be available by then.
    static NetworkSettings record = default_network_settings();
    return record;
}

// `out` must have room for kNetworkSettingsSize bytes. The resolved folder is not written, only
// its slot; load_network_settings resolves it again from there.
void encode_network_settings(const NetworkSettings& record, uint8_t* out)
{
    store_be32(out, record.value);
    put_counted_slot(out + kNetworkFolderOffset, kNetworkFolderSlotSize, record.folder_slot, kNetFolderLimit);
    put_counted_slot(out + kNetworkTextOffset, kNetworkTextSlotSize, record.text, kNetTextLimit);
    put_counted_slot(out + kNetworkAddressOffset, kNetworkTextSlotSize, record.web_address, kNetTextLimit);
}

bool decode_network_settings(const uint8_t* data, int32_t size, NetworkSettings* out)
{
    // Longer data is accepted and its excess ignored. `out` is assigned only at the end, so
    // refused data leaves it untouched.
    if (data == nullptr || size < kNetworkSettingsSize)
        return false;
    NetworkSettings record;
    record.value = load_be32(data);
    get_counted_slot(record.folder_slot, sizeof record.folder_slot, data + kNetworkFolderOffset,
                     kNetFolderLimit);
    get_counted_slot(record.text, sizeof record.text, data + kNetworkTextOffset, kNetTextLimit);
    get_counted_slot(record.web_address, sizeof record.web_address, data + kNetworkAddressOffset,
                     kNetTextLimit);
    *out = record;
    return true;
}

NetworkSettings default_network_settings()
{
    NetworkSettings record;
    uint8_t address[256] = {0};
    OktGetIndString(address, kNetworkDefaultAddressList, kNetworkDefaultAddressItem);
    pstr_copy_to_str63(record.web_address, address);
    return record;
}

void load_network_settings()
{
    NetworkSettings record;
    bool loaded = false;
    {
        // The preferences file is current only within this block. The defaults, which come from a
        // string list, are fetched after it has closed.
        PrefsFileCurrent prefs_file;
        if (OktHandle h = OktGet1Resource(kNetworkSettingsType, kNetworkSettingsId)) {
            // Decoding copies what is needed out of the handle, so it has to come before the
            // release.
            loaded =
                decode_network_settings(reinterpret_cast<const uint8_t*>(*h), OktSizeResource(h), &record);
            OktReleaseResource(h);
        }
    }
    if (!loaded) {
        network_settings_record() = default_network_settings();
        return;
    }
    // A folder that no longer resolves stays in the slot, to be written back
    // as it was; it names no folder meanwhile.
    if (record.folder_slot[0] != 0 && resolve_local_folder(&record.folder, record.folder_slot) != 0)
        record.folder = FolderRef{};
    network_settings_record() = record;
}

void network_settings_copy(NetworkSettings* out)
{
    *out = network_settings_record();
}

bool network_settings_store(const NetworkSettings& record)
{
    // The record in memory changes first, so the new settings hold for this session even when
    // writing fails and false is returned.
    network_settings_record() = record;
    uint8_t bytes[kNetworkSettingsSize];
    encode_network_settings(record, bytes);
    PrefsFileCurrent prefs_file;
    // Replaced in place: a failed write never leaves the file without one.
    if (!put_settings_resource(kNetworkSettingsType, kNetworkSettingsId, bytes, kNetworkSettingsSize))
        return false;
    OktParamBlock pb;
    // Flushes the volume of the program's folder. The result is ignored: true means that the
    // resource was written, not that the flush succeeded.
    pb.volume = program_folder.volume;
    (void)OktPBFlushVolSync(&pb);
    return true;
}

// Runs the page on the caller's record and returns how it was left. Nothing is saved here; that
// takes a call of network_settings_store. A null record or a dialog that does not open counts as
// cancelled.
int16_t network_settings_page(NetworkSettings* record)
{
    if (record == nullptr)
        return kPreferencesCancelled;
    OktDialogRecord* dialog = open_dialog(kNetworkSettingsDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return kPreferencesCancelled;
    move_dialog_to_remembered_position(dialog);
    window_clear_ref_con(dialog);
    for (int16_t item : kNetFrameItems)
        OktSetDialogItem(dialog, item, int16_t(kOktUserItem | kOktItemDisable), &etched_frame_item_proc,
                         nullptr);
    // Must outlive the binding, which keeps its address and writes the chosen page there. It
    // starts as this page's own number, so the popup opens on the right entry.
    int16_t page = kNetworkSettingsPage;
    PopupBinding pages;
    dialog_popup_bind(&pages, OktCurResFile(), dialog, kNetworkSettingsDialog, kNetPagePopupItem, -1,
                      kPreferencesPagesMenu, nullptr, &page, nullptr, true, true);
    set_address_field(dialog, *record);
    OktSelectDialogItemText(dialog, kNetAddressItem, 0, 32767);
    OktShowWindow(dialog);
    OktSetPort(OktGetDialogPort(dialog));
    draw_default_button_ring(dialog);
    // Calls nest, so each true needs its false; run_network_page has several exits, but all of
    // them come back through the line below it.
    disable_menus_for_modal(true);
    const int16_t result = run_network_page(dialog, pages, page);
    disable_menus_for_modal(false);
    // Moving to another page keeps the typed address just as OK does; only cancelling leaves the
    // record as it was.
    if (result != kPreferencesCancelled)
        take_address_field(dialog, record);
    // The popups and the position are dealt with while the dialog still exists, so disposing of it
    // comes last.
    dialog_dispose_popups(dialog);
    remember_dialog_position(dialog, kNetworkSettingsDialog);
    OktDisposeDialog(dialog);
    return result;
}
