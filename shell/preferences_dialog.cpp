#include "shell/preferences_dialog.h"

#include <cstdlib>

#include "brush/brush_tracking.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_placement.h"
#include "toolkit/system_services.h"

namespace {

// The records the pages edit while the dialog is up. Only the brush tracking
// page is built; the others have no record here yet.
struct PreferenceRecords {
    BrushTracking tracking;
};

struct PreferencePage {
    int16_t number;
    const char* name;                           // its command's name, for "not available"
    int16_t (*run)(PreferenceRecords& records); // null: the page is not built
};

int16_t run_brush_tracking_page(PreferenceRecords& records)
{
    return brush_tracking_dialog(&records.tracking);
}

constexpr PreferencePage kPages[] = {
    {1, "General Prefs", nullptr},  {2, "Brush Tracking Prefs", run_brush_tracking_page},
    {3, "Function Keys", nullptr},  {4, "Undo Prefs", nullptr},
    {5, "Shapes Prefs", nullptr},   {6, "Internet Prefs", nullptr},
    {7, "Save Prefs", nullptr},     {8, "Windows Prefs", nullptr},
    {9, "Palettes Prefs", nullptr},
};

const PreferencePage* find_page(int16_t number)
{
    for (const PreferencePage& page : kPages)
        if (page.number == number)
            return &page;
    return nullptr;
}

bool g_position_known = false;
int16_t g_position_h = 0;
int16_t g_position_v = 0;

bool preferences_routine(const CommandCall& call)
{
    const int16_t page = int16_t(std::atoi(call.row.arguments));
    return preferences_dialog(page) == kPreferencesConfirmed;
}

} // namespace

int16_t preferences_dialog(int16_t first_page)
{
    PreferenceRecords records;
    get_brush_tracking(&records.tracking);
    int16_t shown = 0; // the last page that ran, to go back to
    int16_t next = first_page;
    for (;;) {
        const PreferencePage* page = find_page(next);
        if (page == nullptr || page->run == nullptr) {
            // A page that is not built yet: say so and go back to the page
            // that chose it, or end as cancelled when it was the first.
            report_not_available(page != nullptr ? page->name : "Preferences");
            if (shown == 0)
                return kPreferencesCancelled;
            next = shown;
            continue;
        }
        shown = page->number;
        const int16_t result = page->run(records);
        if (result == kPreferencesConfirmed) {
            set_brush_tracking(&records.tracking);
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

void remember_dialog_position(OktDialogRecord* dialog, int16_t /*dialog_id*/)
{
    if (dialog == nullptr)
        return;
    OktRect content{};
    OktGetWindowBounds(dialog, kOktContentRgn, &content);
    g_position_h = content.left;
    g_position_v = content.top;
    g_position_known = true;
}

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
