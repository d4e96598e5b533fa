// brush/saved_strokes.cpp: the 'STRK' form, saving and loading strokes, the
// saved-stroke menu and the use-saved-stroke option. The general resource
// menu and name helpers are in saved_strokes_resources.cpp.
#include "brush/saved_strokes.h"

#include "brush/brush_looks.h"
#include "brush/recorded_stroke.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/menu_routing.h"
#include "shell/menu_state.h"
#include "toolkit/be_io.h"

#include <algorithm>

// Keeps recorded strokes as named 'STRK' resources and lets one be loaded back in place of the
// current recording. Saving packs recorded_stroke into a new handle, stores it under the name the
// user confirms and rebuilds the menu so that the new item appears checked. Choosing a menu item
// runs the other way: the resource is looked up by the item's text, checked as a whole, unpacked
// over recorded_stroke and centred. The menu, its checked item and the current name are shared
// state, set up by load_saved_strokes_menu.
uint8_t use_saved_stroke = 0;
OktMenuHandle saved_stroke_menu = nullptr;
int16_t saved_stroke_checked_item = 0;
uint8_t current_stroke_name[256] = {};

namespace {

constexpr int16_t kStrokeNamesList = 1;
constexpr int16_t kUntitledStrokeName = 6;
// Messages of string list 1.
constexpr int16_t kDamagedSavedStrokeMessage = 710;
constexpr int16_t kPartialSavedStrokeMessage = 712;
// The enable slot of "Toggle Use Stroke Data": checked while the option is on.
constexpr int kUseSavedStrokeIndex = 104;

static_assert(wire_size<StrokePoint>() == std::size_t(kStrokePointStoredSize),
              "documented stroke point size");
// 28 bytes a point and 2 for the count: 1200 x 28 + 2 = 33602.
static_assert(saved_stroke_bytes(kRecordedStrokeCapacity) == 33602);

// Returns true even when nothing was saved, as after a cancelled name dialog.
bool save_current_stroke_routine(const CommandCall&)
{
    save_current_stroke();
    return true;
}

bool toggle_use_saved_stroke_routine(const CommandCall&)
{
    toggle_use_saved_stroke();
    return true;
}

} // namespace

void pack_saved_stroke(std::span<const StrokePoint> points, std::span<uint8_t> out)
{
    BeWriter io(out);
    io.i16(int16_t(points.size()));
    for (StrokePoint p : points)
        transfer(io, p);
}

// Tests run in order, so the size is computed only from a count between 0 and the capacity. A
// count of 3 needs 3 x 28 + 2 = 86 bytes: 85 give PastTheEnd, while 86 or more are Whole. A count
// of 0 is Whole too.
SavedStrokeCheck check_saved_stroke(std::span<const uint8_t> stored)
{
    if (stored.size() < 2)
        return SavedStrokeCheck::NoCount;
    const int16_t count = int16_t(load_be16(stored.data()));
    if (count < 0)
        return SavedStrokeCheck::NegativeCount;
    if (count > kRecordedStrokeCapacity)
        return SavedStrokeCheck::TooManyPoints;
    if (size_t(saved_stroke_bytes(count)) > stored.size())
        return SavedStrokeCheck::PastTheEnd;
    return SavedStrokeCheck::Whole;
}

bool read_saved_stroke(std::span<const uint8_t> stored, int16_t* count, StrokePoint* points)
{
    // The whole check comes before the first write, so a damaged stroke cannot leave the caller's
    // points half overwritten.
    if (count == nullptr || points == nullptr || check_saved_stroke(stored) != SavedStrokeCheck::Whole)
        return false;
    BeReader io(stored);
    const int16_t n = io.i16();
    for (int16_t i = 0; i < n; ++i)
        transfer(io, points[i]);
    *count = n;
    return true;
}

bool unpack_saved_stroke(OktHandle resource, int16_t* count, StrokePoint* points)
{
    if (resource == nullptr || *resource == nullptr || count == nullptr || points == nullptr)
        return false;
    const int32_t size = OktGetHandleSize(resource);
    // A negative size becomes an empty span, which the check refuses as NoCount instead of
    // wrapping to a huge length.
    return read_saved_stroke(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*resource), size_t(std::max(size, 0))),
        count, points);
}

void load_saved_strokes_menu()
{
    rebuild_resource_menu(get_look_library_file(), kSavedStrokeType, kSavedStrokeMenuId, &saved_stroke_menu);
    saved_stroke_checked_item = 0;
    OktGetIndString(current_stroke_name, kStrokeNamesList, kUntitledStrokeName);
}

void save_current_stroke()
{
    const int32_t count = recorded_stroke.count;
    if (count < 1 || recorded_stroke.points == nullptr)
        return;
    const int32_t size = saved_stroke_bytes(count);
    // Room is asked of the tile cache before the handle is allocated; either failure ends the save
    // silently.
    if (!tile_cache_make_room(size))
        return;
    OktHandle h = OktNewHandle(size);
    if (h == nullptr)
        return;
    pack_saved_stroke(std::span<const StrokePoint>(recorded_stroke.points, size_t(count)),
                      std::span<uint8_t>(reinterpret_cast<uint8_t*>(*h), size_t(size)));
    // The name dialog writes the confirmed name into current_stroke_name, which the menu check and
    // the partial message below then use.
    const bool saved = save_named_resource(h, get_look_library_file(), kSavedStrokeType, current_stroke_name,
                                           kSavedStrokeNameDialog, kReplaceSavedStrokeAlert);
    // save_named_resource leaves the handle with its caller on success as well as failure, so it
    // is disposed before the result is looked at.
    OktDisposeHandle(h);
    if (!saved)
        return;
    // Rebuilding discards the old items with their check marks, so the checked item is found again
    // by name.
    rebuild_resource_menu(get_look_library_file(), kSavedStrokeType, kSavedStrokeMenuId, &saved_stroke_menu);
    saved_stroke_checked_item =
        check_menu_item_by_name(saved_stroke_menu, kSavedStrokeType, current_stroke_name);
    // The stroke itself painted whole; only its recorded copy stopped at the
    // capacity, and the format has no room to say so.
    if (recorded_stroke.partial()) {
        set_alert_param(1, current_stroke_name);
        (void)note_alert_message(kPartialSavedStrokeMessage);
    }
}

void toggle_use_saved_stroke()
{
    use_saved_stroke = use_saved_stroke ? 0 : 1;
    set_command_item_state(kUseSavedStrokeIndex, use_saved_stroke);
}

void select_saved_stroke(int16_t item)
{
    // Menu items count from 1.
    if (saved_stroke_menu == nullptr || item < 1 || item > OktCountMenuItems(saved_stroke_menu))
        return;
    uint8_t name[256];
    OktGetMenuItemText(saved_stroke_menu, item, name);
    const bool loaded = load_saved_stroke(name);
    update_menus();
    // A stroke that did not load is not the one in recorded_stroke: the check stays where it was.
    if (!loaded)
        return;
    // Unchecking comes first so that choosing the item already checked leaves it checked.
    if (saved_stroke_checked_item != 0)
        OktCheckMenuItem(saved_stroke_menu, saved_stroke_checked_item, false);
    OktCheckMenuItem(saved_stroke_menu, item, true);
    saved_stroke_checked_item = item;
}

bool load_saved_stroke(const uint8_t* name)
{
    const int16_t library = get_look_library_file();
    if (name == nullptr || library <= 0 || recorded_stroke.points == nullptr)
        return false;
    // The lookup searches only the current resource file, so the library is made current for it
    // and the earlier file is put back before any alert or return.
    const int16_t saved_file = OktCurResFile();
    OktUseResFile(library);
    OktHandle h = OktGet1NamedResource(kSavedStrokeType, name);
    const bool found = h != nullptr;
    int16_t count = 0;
    // Unpacks straight into the live recording's points, while the count goes to a local and is
    // published only after success.
    const bool loaded = found && unpack_saved_stroke(h, &count, recorded_stroke.points);
    if (found)
        OktReleaseResource(h);
    OktUseResFile(saved_file);
    // Only a resource that was found but failed to unpack is reported; a missing one returns false
    // quietly.
    if (found && !loaded) {
        set_alert_param(1, name);
        (void)alert_message(kDamagedSavedStrokeMessage);
    }
    if (!loaded)
        return false;
    recorded_stroke.count = uint16_t(count);
    // Points dropped from the previous recording say nothing about the loaded stroke.
    recorded_stroke.dropped = 0;
    // The replay reads the bounds kept with the centred points.
    center_recorded_stroke();
    return true;
}

void bind_saved_stroke_commands()
{
    bind_command_routine("save_current_stroke", save_current_stroke_routine);
    bind_command_routine("toggle_use_saved_stroke", toggle_use_saved_stroke_routine);
}
