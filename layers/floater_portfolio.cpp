// Moving a floater out of its document into the portfolio library, under a
// name asked for in dialog 126.
#include <cstring>

#include "layers/floater_groups.h"
#include "layers/floater_lifecycle.h"
#include "palettes/list_library_services.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int16_t kOkItem = 1;
constexpr int16_t kNameItem = 3;
constexpr int16_t kCautionCancel = 2;
// Compared with byte 0 of a counted string, which holds the length, so it counts characters
// without that byte.
constexpr uint8_t kNameLimit = 31;

// The starting values are the answer for an empty selection. check_selected can only turn
// all_image off and any_plugin on, so one record passed down the recursion gathers the findings of
// every level.
struct SelectionCheck {
    bool all_image = true;
    bool any_plugin = false;
};

// Looks at every selected floater of the list, entering expanded groups.
void check_selected(const CircularList* head, SelectionCheck* check)
{
    for (const CircularList* node = head->next; node != head; node = node->next) {
        const auto* floater = static_cast<const FloaterRecord*>(node);
        // An expanded group is not judged itself, even when its own selected byte is set; only its
        // members count. A collapsed one goes on to the test below and is judged as a whole.
        if (floater->type == kFloaterGroup && floater->expanded) {
            check_selected(&floater->floaters, check);
            continue;
        }
        if (!floater->selected)
            continue;
        if (floater->type == kFloaterGroup) {
            check->all_image = check->all_image && group_contains_only_image_floaters(floater);
            check->any_plugin = check->any_plugin || group_contains_plugin_floater(floater);
        } else {
            check->all_image = check->all_image && floater->type == kFloaterImage;
            check->any_plugin = check->any_plugin || floater->type == kFloaterPlugin;
        }
    }
}

// The length bytes are compared first, so memcmp runs only on names of equal length: 2 against 3
// characters differ at once. The match is exact, upper and lower case included.
bool library_holds_name(const uint8_t* name)
{
    for (const PortfolioLayerEntry& entry : portfolio_layer_entries())
        if (entry.name[0] == name[0] && std::memcmp(entry.name + 1, name + 1, name[0]) == 0)
            return true;
    return false;
}

// Runs dialog 126 until a name of at most 31 characters is accepted (true)
// or the dialog is cancelled (false).
bool ask_portfolio_name(const FloaterRecord* floater, uint8_t* name)
{
    OktDialogRecord* dialog = open_and_show_dialog(kPortfolioNameDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    if (floater != nullptr)
        OktSetDialogItemText(dialog_item_handle(dialog, kNameItem), floater->name);
    // The range 0 to 32767 takes in the whole text, so typing replaces the proposed name.
    OktSelectDialogItemText(dialog, kNameItem, 0, 32767);
    disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kNameItem)
            continue;
        // Any item other than the name field and OK ends the dialog as a cancel.
        if (item != kOkItem)
            break;
        // The text is fetched before its length is checked, so the caller's buffer must hold a
        // full counted string, 256 bytes. With 40 characters typed, name[0] is 40: the alert shows
        // and the dialog stays open. With 31 the name is accepted.
        OktGetDialogItemText(dialog_item_handle(dialog, kNameItem), name);
        if (name[0] > kNameLimit) {
            (void)alert_message(kAlertLibraryNameTooLong);
            OktSelectDialogItemText(dialog, kNameItem, 0, 32767);
            continue;
        }
        accepted = true;
        break;
    }
    // Both accepting and cancelling leave the loop for this point, so the menus disabled above are
    // enabled again either way.
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return accepted;
}

} // namespace

bool selected_floaters_all_image(const DocumentRecord* document)
{
    SelectionCheck check;
    if (document != nullptr)
        check_selected(&document->floaters, &check);
    // A null document or an empty selection also gives true, so true does not prove that something
    // is selected.
    return check.all_image;
}

int16_t move_floater_to_portfolio(DocumentRecord* document, FloaterRecord* floater)
{
    if (document == nullptr || floater == nullptr)
        return kPortfolioCancelled;
    SelectionCheck check;
    check_selected(&document->floaters, &check);
    if (!check.all_image) {
        (void)alert_message(check.any_plugin ? kAlertLibraryHasPlugins : kAlertLibraryNotImages);
        return kPortfolioCancelled;
    }
    uint8_t name[256] = {};
    if (!ask_portfolio_name(document->current_floater, name))
        return kPortfolioCancelled;
    if (library_holds_name(name) && caution_alert(kAlertLibraryNameTaken) == kCautionCancel)
        return kPortfolioCancelled;
    // Every question that can cancel the move has been asked by now, so a cancel leaves the tree
    // untouched. The floater leaves its list before it is written, and the portfolio list is
    // rebuilt whatever the write returned.
    list_unlink(floater);
    const int16_t written = write_library_floater(floater, name);
    rebuild_portfolio_list();
    return written == -1 ? kPortfolioWriteFailed : kPortfolioMoved;
}
