/*
 * Builds palettes from stored bytes and takes them apart again. Loading reads a fixed header,
 * makes the window, enters the palette in the global list and the by-number table, then reads
 * groups, objects and states through one forward-only cursor. That cursor also carries the current
 * owner, state and group list to the objects, so it must be set for a level before that level's
 * objects are read. Bad input shows one alert and gives null. Teardown runs the other way: out of
 * the shared tables first, then the contents, then the window and the record.
 */
#include "palettes/palette_loading.h"

#include <memory>

#include "palettes/palette_loading_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"

namespace {

// The bytes each counted name takes in the stream, whatever its length. A changed value shifts
// every field read after the name.
constexpr size_t kPaletteNameField = 60;
constexpr size_t kStateNameField = 64;
constexpr size_t kGroupNameField = 64;
constexpr int16_t kInterfacePaletteMenu = 185;
constexpr int16_t kOtherPaletteMenu = 200;

PaletteRecord* refuse_palette()
{
    (void)alert_message(kPaletteLoadFailedMessage);
    return nullptr;
}

// The counts stay signed, as stored, so that a damaged one shows up negative and is refused by the
// readers. A state record fills only objects and groups, since states do not nest.
struct LevelCounts {
    int16_t objects = 0;
    int16_t states = 0;
    int16_t groups = 0;
};

// The 146-byte header: the run-time fields (links, list heads, pointers,
// the window, the resource file) are ignored and the palette flags start
// at 0. Answers the palette level's counts.
LevelCounts read_palette_header(PaletteReadCursor& in, PaletteRecord& palette)
{
    in.skip(8);
    palette.palette_number = in.s16();
    // Read to keep the cursor in step; load_palette_from_bytes sets the field back to 0
    // afterwards.
    palette.modified = in.u8();
    palette.reserved_11[0] = in.u8();
    palette.reserved_11[1] = in.u8();
    palette.shown = in.u8();
    palette.closed = in.u8();
    palette.reserved_15 = in.u8();
    palette.reserved_16 = in.s16();
    in.skip(4 + 12);
    LevelCounts counts;
    counts.objects = in.s16();
    in.skip(8);
    counts.states = in.s16();
    in.skip(8);
    counts.groups = in.s16();
    palette.current_state = in.s16();
    in.skip(4 + 4);
    // The fields before the name take 66 bytes, so it fills 66 to 125 and the reserved bytes start
    // at 126.
    in.counted(palette.name, kPaletteNameField);
    for (uint8_t& b : palette.reserved_126)
        b = in.u8();
    // Read in stored order like every other field: the compiler writes 0,
    // which reads the same either way.
    palette.closed_width = in.s16();
    palette.width = in.s16();
    palette.closed_height = in.s16();
    palette.height = in.s16();
    for (uint8_t& b : palette.reserved_138)
        b = in.u8();
    // The last 2 bytes bring the total to 146, where the palette level's groups begin.
    in.skip(2);
    return counts;
}

// Appends `node` to `list` in stored order (the newest is the list's first).
void append(TQueue& list, TQueue* node)
{
    list.insert_first(node);
}

bool read_groups(PaletteReadCursor& in, int16_t count, TQueue& list)
{
    if (count < 0)
        return false;
    for (int16_t i = 0; i < count; ++i) {
        // Tested before the allocation, so a group is either read whole or not made at all.
        if (in.left() < kRadioGroupRecordSize)
            return false;
        auto* group = new RadioGroupRecord;
        in.skip(8);
        group->selected_index = in.s16();
        group->first_member_id = in.s16();
        group->member_count = in.s16();
        group->group_flags = static_cast<uint16_t>(in.s16());
        in.skip(4); // the selected member: set when a member joins
        group->reserved_20 = in.u32();
        group->group_number = in.s16();
        in.counted(group->command_name, kGroupNameField);
        in.counted(group->reserved_name, kGroupNameField);
        append(list, group);
    }
    return true;
}

// The objects of one level; the cursor carries the level's owner, state
// record and groups. load_palette_object shows its own message.
bool read_objects(PaletteReadCursor& in, int16_t count, TQueue& list, bool* reported)
{
    // A count of 0 is valid and leaves the list empty; only a negative one marks damage.
    if (count < 0)
        return false;
    for (int16_t i = 0; i < count; ++i) {
        palette_obj* object = load_palette_object(in);
        if (object == nullptr) {
            *reported = true;
            return false;
        }
        append(list, object);
    }
    return true;
}

// Reads one state's fixed part and hands back its group and object counts through `counts`. The
// record is 120 bytes: the name ends at 101, four sizes follow to 109, and the reserved and closed
// bytes fill the rest. The caller has already checked that they are there.
PaletteStateRecord* read_state_record(PaletteReadCursor& in, PaletteRecord& palette, LevelCounts& counts)
{
    auto* state = new PaletteStateRecord;
    in.skip(8);
    state->number = in.s16();
    in.skip(8);
    counts.groups = in.s16();
    in.skip(12);
    counts.objects = in.s16();
    // The owner pointer fills 34 to 37: the name follows at 38.
    in.skip(4);
    state->owner = &palette;
    in.counted(state->name, kStateNameField);
    state->closed_width = in.s16();
    state->width = in.s16();
    state->closed_height = in.s16();
    state->height = in.s16();
    for (uint8_t& b : state->reserved_110)
        b = in.u8();
    (void)in.u8(); // closed: run time, starts open
    state->reserved_117 = in.u8();
    state->reserved_118 = in.s16();
    return state;
}

// Groups, objects and states after the header. False when the stream is
// damaged; `reported` tells whether an object load already said so.
bool read_palette_body(PaletteReadCursor& in, PaletteRecord& palette, const LevelCounts& top, bool* reported)
{
    // A null state record marks the objects that follow as the palette's own. Groups are read
    // before objects on each level, so that an object finds its group in the list the cursor
    // points to.
    in.owner = &palette;
    in.state_record = nullptr;
    in.groups = &palette.groups;
    if (!read_groups(in, top.groups, palette.groups) ||
        !read_objects(in, top.objects, palette.objects, reported))
        return false;
    if (top.states < 0)
        return false;
    for (int16_t s = 0; s < top.states; ++s) {
        if (in.left() < kPaletteStateRecordSize)
            return false;
        LevelCounts counts;
        PaletteStateRecord* state = read_state_record(in, palette, counts);
        append(palette.states, state);
        // With no match the pointer stays null as the caller set it; if two states share the
        // number, the later one wins.
        if (state->number == palette.current_state)
            palette.current_state_record = state;
        // From here on the cursor describes this state. Left at the previous level, it would hand
        // the objects the wrong state and groups.
        in.state_record = state;
        in.groups = &state->groups;
        if (!read_groups(in, counts.groups, state->groups) ||
            !read_objects(in, counts.objects, state->objects, reported))
            return false;
    }
    // The stream must end exactly here: even one byte left over makes the palette damaged.
    return !in.failed && in.left() == 0;
}

// Needs a palette number of at least 1, because a negative one would turn into a huge table index.
// Number 5 in a table of 3 slots grows it to 6, with the new slots between left null. A number
// already in use gives its slot to the newer palette, while both stay in the list.
void register_palette(PaletteRecord* palette)
{
    append(g_palette_list, palette);
    const auto number = static_cast<size_t>(palette->palette_number);
    if (g_palette_window_table.size() <= number)
        g_palette_window_table.resize(number + 1, nullptr);
    g_palette_window_table[number] = palette;
}

void unregister_palette(PaletteRecord* palette)
{
    palette->unlink();
    // Compares pointers rather than indexing by number, so a slot that a later palette took over
    // is left alone.
    for (PaletteRecord*& slot : g_palette_window_table)
        if (slot == palette)
            slot = nullptr;
}

} // namespace

void free_palette_objects(TQueue& list)
{
    for_each_in_added_order<palette_obj>(list, [](palette_obj* object) {
        // Unbinding comes first, while the object is still linked and whole. The callback deletes
        // its own node, so the walk must not read that node afterwards.
        object->BindState(false);
        object->unlink();
        delete object;
    });
}

void free_palette_groups(TQueue& list)
{
    for_each_in_added_order<RadioGroupRecord>(list, [](RadioGroupRecord* group) {
        group->unlink();
        delete group;
    });
}

// Returns a palette that stays registered, to be freed with free_palette_record, or null once an
// alert has been shown. The unique_ptr frees the record on each refusal up to the registration;
// from there the global list and table refer to it.
PaletteRecord* load_palette_from_bytes(const uint8_t* bytes, size_t size, int16_t file)
{
    if (bytes == nullptr || size < kPaletteHeaderSize)
        return refuse_palette();
    auto owned = std::make_unique<PaletteRecord>();
    PaletteReadCursor in{bytes, size};
    const LevelCounts top = read_palette_header(in, *owned);
    // Table slot 0 and negative numbers name no palette.
    if (owned->palette_number < 1)
        return refuse_palette();
    // Checked before the window is made, so that a refused palette leaves
    // no window behind.
    if (file != interface_res_file) {
        (void)alert_text("Custom palettes are dead");
        return nullptr;
    }
    const OktRect rect = palette_window_rect(*owned);
    const int16_t number = owned->palette_number;
    // Palettes 2 and 3 get the docked window definition, any other number the floating one. The
    // window starts hidden.
    owned->window = new_palette_window(rect, false, number == 2 || number == 3);
    if (owned->window == nullptr)
        return refuse_palette();
    owned->current_state_record = nullptr;
    owned->modified = 0;
    owned->resource_file = file;
    PaletteRecord* palette = owned.release();
    register_palette(palette);
    bool reported = false;
    // `reported` keeps a failed object from raising a second alert for the same palette.
    if (!read_palette_body(in, *palette, top, &reported))
        return reported ? nullptr : refuse_palette();
    return palette;
}

PaletteRecord* load_palette_resource(int16_t file, int16_t index)
{
    ResFileScope restore;
    OktUseResFile(file);
    OktHandle handle = OktGet1IndResource(kPaletteResType, index);
    if (handle == nullptr)
        return refuse_palette();
    // A found handle can still be empty, so the data is loaded explicitly and the pointer tested
    // before its size and bytes are used.
    OktLoadResource(handle);
    if (*handle == nullptr)
        return refuse_palette();
    const auto size = static_cast<size_t>(OktSizeResource(handle));
    PaletteRecord* palette = load_palette_from_bytes(reinterpret_cast<const uint8_t*>(*handle), size, file);
    // The bytes go away here, so nothing built from them may keep a pointer into the resource.
    OktReleaseResource(handle);
    return palette;
}

OktWindowRecord* new_palette_window(const OktRect& rect, bool visible, bool docked)
{
    const uint8_t no_title[1] = {0};
    OktWindowRecord* window =
        OktNewCWindow(nullptr, &rect, no_title, visible,
                      docked ? kDockedPaletteDefinition : kFloatingPaletteDefinition, kOktInFront, true, 0);
    if (window == nullptr)
        return nullptr;
    OktActivateWindow(window, true);
    // A rect with left 10, top 40, right 110 and bottom 240 gives a content 100 wide and 200 high,
    // moved to (10, 40).
    OktSizeWindow(window, int16_t(rect.right - rect.left), int16_t(rect.bottom - rect.top), false);
    OktMoveWindow(window, rect.left, rect.top, false);
    return window;
}

// The palette's window and resource file must be set before this call: the first is attached to,
// the second picks the menu. The object is freed with the palette in free_palette_record.
PaletteWindowObject* attach_palette_window_object(PaletteRecord* palette, bool shown, bool shown_before_hide)
{
    auto* object = new PaletteWindowObject;
    window_object_init(object, kWindowKindPalette);
    object->attach(object, palette->window);
    object->palette = palette;
    object->menu_item = 0;
    object->menu = OktGetMenuHandle(palette->resource_file == interface_res_file ? kInterfacePaletteMenu
                                                                                 : kOtherPaletteMenu);
    object->shown = shown ? 1 : 0;
    object->was_shown = shown_before_hide ? 1 : 0;
    return object;
}

// Accepts null. Leaving the list and table comes first, so that neither leads to a half-freed
// palette.
void free_palette_record(PaletteRecord* palette)
{
    if (palette == nullptr)
        return;
    unregister_palette(palette);
    // Objects go before the groups of the same level, since a group refers to its selected member
    // and objects are bound to their state.
    free_palette_objects(palette->objects);
    free_palette_groups(palette->groups);
    for_each_in_added_order<PaletteStateRecord>(palette->states, [](PaletteStateRecord* state) {
        free_palette_objects(state->objects);
        free_palette_groups(state->groups);
        state->unlink();
        delete state;
    });
    // The window object is reached through the window, so it has to be detached and deleted before
    // the window is disposed. A palette without one skips this step.
    if (WindowObject* object = window_object_from_window(palette->window)) {
        object->detach(object);
        delete static_cast<PaletteWindowObject*>(object);
    }
    OktDisposeWindow(palette->window);
    delete palette;
}
