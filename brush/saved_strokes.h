// brush/saved_strokes.h: recorded strokes kept under a name as 'STRK'
// resources of the brush-look library, the saved-stroke submenu (213) and the
// option that makes live strokes take their pen channels from the loaded
// stroke; and two general helpers: a menu of the names of one resource type,
// and asking for a name to save a resource under. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "brush/stroke_state.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"

// ---- The stored form
//
// 'STRK', big-endian: a signed 16-bit point count, then that many 28-byte
// stroke points (x, y, time, pressure, tilt, bearing, wheel as 32-bit
// words). The resource's name is the stroke's name.

constexpr OktResType kSavedStrokeType = OktFourCC("STRK");
constexpr int32_t saved_stroke_bytes(int32_t count)
{
    return count * kStrokePointStoredSize + 2;
}

// Writes the count and the points; `out` holds saved_stroke_bytes(points
// .size()) bytes and points.size() is at most kRecordedStrokeCapacity.
void pack_saved_stroke(std::span<const StrokePoint> points, std::span<uint8_t> out);

enum class SavedStrokeCheck : uint8_t {
    Whole,
    NoCount,       // fewer than 2 bytes
    NegativeCount, // the count is below 0
    TooManyPoints, // more than recorded_stroke holds (kRecordedStrokeCapacity)
    PastTheEnd,    // the points run past the resource's length
};
SavedStrokeCheck check_saved_stroke(std::span<const uint8_t> stored);
// Reads a stored stroke into *count and points (room for
// kRecordedStrokeCapacity): true when check_saved_stroke finds it whole;
// false leaves both alone. Bytes after the last point are not read.
[[nodiscard]] bool read_saved_stroke(std::span<const uint8_t> stored, int16_t* count, StrokePoint* points);

// ---- The saved strokes

constexpr int16_t kSavedStrokeNameDialog = 318;
constexpr int16_t kReplaceSavedStrokeAlert = 319;

// While set, live strokes take pressure, tilt, bearing and wheel from
// recorded_stroke instead of the pen.
extern uint8_t use_saved_stroke;
// Menu 213, installed as a hierarchical menu (null until it is built), and
// its checked item (0 for none).
extern OktMenuHandle saved_stroke_menu;
extern int16_t saved_stroke_checked_item;
// The name Save Stroke proposes (counted string): string 6 of string list 1
// at start, then the name of the last stroke saved.
extern uint8_t current_stroke_name[256];

// Start-up: builds menu 213 from the library's 'STRK' resources and sets the
// current stroke name.
void load_saved_strokes_menu();
// "Save Stroke": asks for a name (dialog 318; an existing one is replaced
// only when alert 319 is not answered with its second item) and stores
// recorded_stroke as a new 'STRK' resource. Nothing without a recorded point
// or without memory. A stroke that the recording cut at
// kRecordedStrokeCapacity points is saved with those points and the user is
// told that it is partial.
void save_current_stroke();
// "Toggle Use Stroke Data": flips use_saved_stroke and checks or unchecks the
// items bound to its enable rule.
void toggle_use_saved_stroke();
// Menu 213's item `item`: loads that stroke and, when it loaded, checks its
// item instead of the one checked before. The current stroke name stays.
void select_saved_stroke(int16_t item);
// Copies the named 'STRK' resource (counted name) into recorded_stroke:
// true when it did. The loaded stroke is whole and is centred as a recording
// is (a stroke saved from a recording is centred already and does not move).
// A missing one changes nothing; a damaged one changes nothing and is
// reported.
bool load_saved_stroke(const uint8_t* name);
// Unpacks a 'STRK' resource handle: true when it was whole. Nothing (false)
// when any argument is null, the handle is empty or the resource is damaged.
bool unpack_saved_stroke(OktHandle resource, int16_t* count, StrokePoint* points);

// Binds commands 288 "Save Stroke" and 584 "Toggle Use Stroke Data".
void bind_saved_stroke_commands();

// ---- General helpers

// Makes *menu (disposing the old one) menu `menu_id` afresh from its
// resource, with one item per resource of `type` in `resource_file`, in
// index order, each named exactly as its resource (metacharacters and all),
// and installs it as a hierarchical menu. *menu is null when the menu
// resource is missing.
void rebuild_resource_menu(int16_t resource_file, OktResType type, int16_t menu_id, OktMenuHandle* menu);
// Checks the items whose text equals `name` (counted) and unchecks the
// others: the last index that matched, or 0. `type` names the resources the
// menu lists.
int16_t check_menu_item_by_name(OktMenuHandle menu, OktResType type, const uint8_t* name);
// Asks for a name (dialog `dialog_id`, proposing *name) and adds `handle`
// as a resource of `type` under it, with a new id, to `resource_file`. A
// resource of that name is replaced unless alert `alert_id` is answered with
// item 2. The new resource is written before the old one is removed and the
// file is updated on disk, so a failure keeps the old one; the failure is
// reported. The caller keeps `handle`. True when the resource was saved.
bool save_named_resource(OktHandle handle, int16_t resource_file, OktResType type, uint8_t* name,
                         int16_t dialog_id, int16_t alert_id);
// The name dialog: item 3 holds *name (counted, 256 bytes), all selected; OK
// (item 1) is dimmed while it is empty. True, with *name the text, when
// confirmed.
bool ask_resource_name(int16_t dialog_id, uint8_t* name);
