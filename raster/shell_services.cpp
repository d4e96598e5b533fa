/*
 * Keeps the shell's state in file-level variables that the raster core and the undo engine read
 * and change through small functions. Alert parameters are gathered first, then copied into a log
 * by alert_message. Zooming stores the value in the front document and rebuilds its transforms
 * from there. The menu bar follows a nesting counter, which also holds back the command updates of
 * update_menus. The Undo and Redo items are derived from the first record of each of the
 * document's two lists and cached, so readers see the result of the last update_edit_menu.
 */
#include "raster/shell_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/okt_alerts.h"
#include "platform/okt_memory.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"

// ---- Tools

int16_t current_tool = 0;

void set_tool(int16_t tool)
{
    if (tool >= 1 && tool <= 25)
        current_tool = tool;
}

// ---- Alerts

namespace {

// Indexed by parameter number minus one. The values outlive an alert, so one that sets fewer
// parameters logs what the previous one left.
std::string g_alertParams[3];
std::vector<AlertLogEntry> g_alertLog;

} // namespace

void set_alert_param(int16_t n, const uint8_t* counted)
{
    if (n < 1 || n > 3)
        return;
    // Byte 0 is the length, so the text may contain zero bytes; null clears the parameter.
    g_alertParams[n - 1] =
        counted ? std::string(reinterpret_cast<const char*>(counted + 1), counted[0]) : std::string();
}

int16_t alert_message(int16_t index)
{
    AlertLogEntry entry;
    entry.index = index;
    for (int i = 0; i < 3; ++i)
        entry.params[i] = g_alertParams[i];
    g_alertLog.push_back(entry);
    std::fprintf(stderr, "alert message %d\n", int(index));
    return 0;
}

const std::vector<AlertLogEntry>& alert_log()
{
    return g_alertLog;
}

void clear_alert_log()
{
    g_alertLog.clear();
}

// ---- Progress

void progress_begin(const uint8_t*) {}

bool progress_update(uint16_t, uint8_t)
{
    return false;
}

void progress_end() {}

// ---- Documents, views and windows

DocumentRecord* g_front_document = nullptr;

DocumentRecord* front_document()
{
    return g_front_document;
}

void recompute_view(DocumentRecord* document, uint8_t)
{
    view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                       document->zoom, document->rotation);
}

void set_view_scale(int32_t zoom, const OktEventRecord*)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || zoom <= 0)
        return;
    // Stored first because recompute_view takes the zoom from the document.
    document->zoom = zoom;
    recompute_view(document, 0);
}

void refresh_window_after_resize(DocumentRecord*) {}

// ---- Modal states, volumes and the artist

namespace {

int g_modal_menu_depth = 0;
uint8_t g_preserve_transparency = 0;

constexpr int16_t kNewToolToken = 42;

} // namespace

int16_t stop_alert(int16_t alert_id)
{
    const int16_t item = OktStopAlert(alert_id, nullptr);
    if (item > 0)
        return item;
    OktSysBeep(1);
    return 2;
}

void disable_menus_for_modal(bool disable)
{
    // The bar is switched only when the depth leaves or reaches 0: true, true, false, false gives
    // 1, 2, 1, 0 and two switches. A surplus false stays at 0, so the next true still disables.
    const bool was_disabled = g_modal_menu_depth > 0;
    g_modal_menu_depth = disable ? g_modal_menu_depth + 1 : std::max(g_modal_menu_depth - 1, 0);
    if (was_disabled != (g_modal_menu_depth > 0))
        set_menu_bar_enabled(g_modal_menu_depth == 0);
}

bool menus_disabled_for_modal()
{
    return g_modal_menu_depth > 0;
}

uint8_t* artist_name()
{
    return recording_state().artist_name;
}

void set_artist_name_from_login()
{
    // The login name, as far as a counted string holds it; empty when unknown.
    const char* user = std::getenv("USER");
    // The length must fit the single count byte; 255 characters plus that byte fill the 256-byte
    // buffer exactly, and a longer name is cut.
    const size_t length = user != nullptr ? std::min<size_t>(std::strlen(user), 255) : 0;
    uint8_t* name = artist_name();
    name[0] = uint8_t(length);
    std::memcpy(name + 1, user != nullptr ? user : "", length);
}

uint8_t get_preserve_transparency()
{
    return g_preserve_transparency;
}

void set_preserve_transparency(uint8_t on)
{
    g_preserve_transparency = on != 0;
}

// Header and tool number go out as two items in that order. For a given session the number follows
// only if the header was accepted, so it is not written alone.
void record_new_tool_to(Session* session, int16_t tool)
{
    // The last field counts the header plus the two bytes of the tool number and must change with
    // that payload.
    const ScriptToken header{kNewToolToken, 0, kScriptTokenHeaderSize + 2};
    if (session == nullptr) {
        record_item(&header, sizeof header, kItemHeader);
        record_item(&tool, sizeof tool, kItemWords16);
    } else if (session_put_bytes(session, &header, sizeof header, kItemHeader)) {
        (void)session_put_bytes(session, &tool, sizeof tool, kItemWords16);
    }
}

void record_new_tool(int16_t tool)
{
    record_new_tool_to(nullptr, tool);
}

// ---- Menus

namespace {

EditMenuState g_edit_menu;

constexpr int16_t kUndoPrefix = 68;
constexpr int16_t kRedoPrefix = 69;
constexpr int16_t kNothingPrefix = 70;

struct LabelSwap {
    int16_t from, undo_to, redo_to;
};
// Labels of steps that ran against their label's direction read as the opposite.
constexpr LabelSwap kLabelSwaps[] = {
    {31, 11, 7}, {64, 8, 8}, {93, 6, 6}, {94, 4, 4}, {95, 3, 3}, {99, 5, 5},
};

// An empty list, or a first record that is the barrier, yields the disabled item. A record with
// its own name keeps label 0.
EditMenuItem menu_item(const CircularList* list, const UndoRecord* barrier, int16_t prefix, bool redo)
{
    EditMenuItem item;
    item.prefix = kNothingPrefix;
    if (list_is_empty(list))
        return item;
    const UndoRecord* record = undo_record_of(list->next);
    if (record == barrier)
        return item;
    item.enabled = 1;
    item.prefix = prefix;
    if (record->name != nullptr) {
        item.named = 1;
        return item;
    }
    item.label = record->label;
    // On such a record label 31 becomes 11 in Undo and 7 in Redo, and 64 becomes 8 in both; labels
    // absent from the table stay.
    if (record->has_alternate && !record->primary)
        for (const LabelSwap& swap : kLabelSwaps)
            if (swap.from == record->label)
                item.label = redo ? swap.redo_to : swap.undo_to;
    return item;
}

bool command_100_enabled(DocumentRecord* document)
{
    if (list_is_empty(&document->undo_list))
        return false;
    const UndoRecord* record = undo_record_of(document->undo_list.next);
    if (record->kind != 1 || record->selection_step)
        return false;
    const FloaterRecord* current = document->current_floater;
    if (current != nullptr && (current->type == kFloaterPlugin || current->type == kFloaterWaterColor ||
                               current->type == kFloaterLiquidInk))
        return false;
    // Only a layer step with a target that is not cells-only compares sizes: a target whose height
    // or width differs from the saved one disables the command.
    if (record->is_layer && !record->cells_only && record->target != nullptr)
        return record->target->height == record->saved_height && record->target->width == record->saved_width;
    return true;
}

} // namespace

const EditMenuState& edit_menu_state()
{
    return g_edit_menu;
}

void update_edit_menu()
{
    g_edit_menu = EditMenuState{};
    // A default item has prefix 0, not the disabled entry, so both are set before the return for
    // no document.
    g_edit_menu.undo.prefix = g_edit_menu.redo.prefix = kNothingPrefix;
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    g_edit_menu.undo = menu_item(&document->undo_list, barrier_undo, kUndoPrefix, false);
    g_edit_menu.redo = menu_item(&document->redo_list, barrier_redo, kRedoPrefix, true);
    g_edit_menu.command_100_enabled = command_100_enabled(document);
}

void update_menus()
{
    // Frozen while a script plays or a modal dialog holds the menu bar.
    if (playback_state().playing == 0 && !menus_disabled_for_modal())
        update_all_command_states();
}
