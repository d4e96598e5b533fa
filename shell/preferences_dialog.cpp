/*
 * Runs the preferences as a loop over numbered pages that edit one local set of records. The
 * records are loaded before the first page opens, each page's result picks the next step (1 to 9
 * another page, 10 confirm, 11 cancel), and only a confirm writes them back, in a fixed order. A
 * table ties each page number to its run, load and store functions. The pages also share one
 * window position, measured when the dialog starts, applied as a page opens and taken again as it
 * closes.
 */
#include "shell/preferences_dialog.h"

#include <cstdlib>

#include "brush/brush_tracking.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "shapes/vector/shape_attributes.h"
#include "shell/alerts.h"
#include "shell/dialog_placement.h"
#include "shell/function_keys.h"
#include "shell/general_prefs.h"
#include "shell/general_prefs_page.h"
#include "shell/network_settings.h"
#include "shell/prefs_options.h"
#include "shell/settings_resources.h"
#include "toolkit/system_services.h"

namespace {

// The records the pages edit while the dialog is up; nothing reaches the
// program's settings before OK.
struct PreferenceRecords {
    GeneralPageRecord general;           // pages 1 and 8
    BrushTracking tracking;              // page 2
    FunctionKeyPageRecord function_keys; // page 3
    int16_t undo_levels = 0;             // page 4
    ShapePrefs shapes;                   // page 5
    NetworkSettings network;             // page 6
    PrefsOptions options;                // page 9
};

// One row a page: its command's name (for "not available"), its run, and how
// its record is loaded and stored. A null run is a page not in this build; a
// null load or store is a page whose record another row keeps.
struct PreferencePage {
    // Matched by find_page, so a row's place in the table does not matter.
    int16_t number;
    const char* name;
    int16_t (*run)(PreferenceRecords& records);
    void (*load)(PreferenceRecords& records);
    void (*store)(PreferenceRecords& records);
};

int16_t run_general_page(PreferenceRecords& r)
{
    return prefs_page_general(&r.general);
}
void load_general_page(PreferenceRecords& r)
{
    preferences_load_general(&r.general);
}
void store_general_page(PreferenceRecords& r)
{
    // The save takes no record, so the new values have to be in the program's settings before it
    // runs.
    preferences_store_general(&r.general);
    (void)save_general_prefs(); // kept in memory for the run even when the file refuses it
}
int16_t run_general_flags_page(PreferenceRecords& r)
{
    return prefs_page_general_flags(&r.general);
}

int16_t run_brush_tracking_page(PreferenceRecords& r)
{
    return brush_tracking_dialog(&r.tracking);
}
void load_brush_tracking_page(PreferenceRecords& r)
{
    get_brush_tracking(&r.tracking);
}
void store_brush_tracking_page(PreferenceRecords& r)
{
    set_brush_tracking(&r.tracking);
}

int16_t run_function_keys_page(PreferenceRecords& r)
{
    return function_key_page(&r.function_keys);
}
void load_function_keys_page(PreferenceRecords& r)
{
    function_key_page_copy(&r.function_keys);
}
void store_function_keys_page(PreferenceRecords& r)
{
    (void)function_key_page_store(&r.function_keys);
}

int16_t run_network_page(PreferenceRecords& r)
{
    return network_settings_page(&r.network);
}
void load_network_page(PreferenceRecords& r)
{
    network_settings_copy(&r.network);
}
void store_network_page(PreferenceRecords& r)
{
    (void)network_settings_store(r.network);
}

int16_t run_undo_page(PreferenceRecords& r)
{
    return prefs_page_undo(&r.undo_levels);
}
void load_undo_page(PreferenceRecords& r)
{
    get_undo_levels(&r.undo_levels);
}
void store_undo_page(PreferenceRecords& r)
{
    // Set first, save second, as for the general page: the save is given no value of its own.
    set_undo_levels(&r.undo_levels);
    (void)save_undo_prefs();
}

int16_t run_shapes_page(PreferenceRecords& r)
{
    return shapes_prefs_page(&r.shapes);
}
void load_shapes_page(PreferenceRecords& r)
{
    get_shape_preferences(&r.shapes);
}
void store_shapes_page(PreferenceRecords& r)
{
    set_shape_preferences(r.shapes);
}

int16_t run_options_page(PreferenceRecords& r)
{
    return prefs_page_options_psts(&r.options);
}
void load_options_page(PreferenceRecords& r)
{
    prefs_load_psts(&r.options);
}
void store_options_page(PreferenceRecords& r)
{
    (void)prefs_save_psts(&r.options);
}

constexpr PreferencePage kPages[] = {
    {1, "General Prefs", run_general_page, load_general_page, store_general_page},
    {2, "Brush Tracking Prefs", run_brush_tracking_page, load_brush_tracking_page, store_brush_tracking_page},
    {3, "Function Keys", run_function_keys_page, load_function_keys_page, store_function_keys_page},
    {4, "Undo Prefs", run_undo_page, load_undo_page, store_undo_page},
    {5, "Shapes Prefs", run_shapes_page, load_shapes_page, store_shapes_page},
    {6, "Internet Prefs", run_network_page, load_network_page, store_network_page},
    {7, "Save Prefs", nullptr, nullptr, nullptr},
    {8, "Windows Prefs", run_general_flags_page, nullptr, nullptr},
    {9, "Palettes Prefs", run_options_page, load_options_page, store_options_page},
};

// OK stores the records in this order of pages: save options, undo levels,
// brush tracking, function keys, shapes, internet, general, options.
constexpr int16_t kStoreOrder[] = {7, 4, 2, 3, 5, 6, 1, 9};

const PreferencePage* find_page(int16_t number)
{
    for (const PreferencePage& page : kPages)
        if (page.number == number)
            return &page;
    return nullptr;
}

// Runs once, before any page, so a page visited twice finds its earlier edits still in the
// records.
void load_all(PreferenceRecords& records)
{
    for (const PreferencePage& page : kPages)
        if (page.load != nullptr)
            page.load(records);
}

// Page 7 is in the order but has no store, so it is passed over; page 8 is left out because its
// edits sit in the general record, which page 1 stores. Records of pages the user never opened are
// stored too, as they were loaded.
void store_all(PreferenceRecords& records)
{
    for (int16_t number : kStoreOrder)
        if (const PreferencePage* page = find_page(number); page != nullptr && page->store != nullptr)
            page->store(records);
}

// The two coordinates below mean something only once this is true.
bool g_position_known = false;
int16_t g_position_h = 0;
int16_t g_position_v = 0;

bool preferences_routine(const CommandCall& call)
{
    // Text with no leading number gives 0, which is below the first page, so the command ends as
    // cancelled with no page shown; "3" starts at the function keys.
    const int16_t page = int16_t(std::atoi(call.row.arguments));
    return preferences_dialog(page) == kPreferencesConfirmed;
}

} // namespace

int16_t preferences_dialog(int16_t first_page)
{
    PreferenceRecords records;
    load_all(records);
    // Measures where the general dialog opens by itself, so that even the first page has a
    // position to move to. Unless that dialog cannot be opened, this replaces the position left by
    // an earlier run.
    remember_dialog_position(nullptr, kGeneralPrefsDialog);
    int16_t shown = 0; // the last page that ran, to go back to
    int16_t next = first_page;
    for (;;) {
        // Also catches a page result that is neither a page number nor one of the two end codes;
        // nothing is stored then.
        if (next < kPreferencesFirstPage || next > kPreferencesLastPage)
            return kPreferencesCancelled;
        const PreferencePage* page = find_page(next);
        if (page == nullptr || page->run == nullptr) {
            // A page that is not in this build: say so and go back to the
            // page that chose it, or end as cancelled when it was the first.
            report_not_available(page != nullptr ? page->name : "Preferences");
            if (shown == 0)
                return kPreferencesCancelled;
            next = shown;
            continue;
        }
        // Set only for a page that has a run, so going back cannot land on an absent page: from
        // page 1, choosing 7 gives the message and then page 1 again, its edits intact.
        shown = page->number;
        const int16_t result = page->run(records);
        if (result == kPreferencesConfirmed) {
            store_all(records);
            return kPreferencesConfirmed;
        }
        if (result == kPreferencesCancelled)
            return kPreferencesCancelled;
        next = result;
    }
}

void move_dialog_to_remembered_position(OktDialogRecord* dialog)
{
    if (dialog == nullptr || !g_position_known)
        return;
    move_window_clamped(dialog, g_position_h, g_position_v);
}

void remember_dialog_position(OktDialogRecord* dialog, int16_t dialog_id)
{
    OktDialogRecord* measured = dialog;
    if (measured == nullptr)
        measured = open_dialog(dialog_id, nullptr, kOktDialogInFront);
    if (measured == nullptr)
        return;
    OktRect content{};
    OktGetWindowBounds(measured, kOktContentRgn, &content);
    g_position_h = content.left;
    g_position_v = content.top;
    g_position_known = true;
    // Only the dialog opened here is disposed; one passed in stays the caller's.
    if (dialog == nullptr)
        OktDisposeDialog(measured);
}

// The highlight frame is drawn second, so it wins where the two cross. The rectangle is a local
// copy, so offsetting it does not move the item, and the colour is left black for whatever is
// drawn next.
void etched_frame_item_proc(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    set_fore_color_rgb(kOktThemeShadow);
    OktFrameRect(&box);
    OktOffsetRect(&box, 1, 1);
    set_fore_color_rgb(kOktThemeLight);
    OktFrameRect(&box);
    set_fore_color_rgb(0x000000);
}

void bind_preferences_commands()
{
    bind_command_routine("preferences_dialog", preferences_routine);
}
