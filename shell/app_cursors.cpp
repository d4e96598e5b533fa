/*
 * Loads the program's cursors into one table and hands them out by id, by direction or as cursor
 * 200. load_app_cursors fills the table, and the lookups only read it, so they answer null before
 * loading. load_cursor goes to the resources directly and leaves the table alone.
 */
#include "shell/app_cursors.h"

#include <array>
#include <cstddef>
#include <map>

#include "shell/startup_services.h"

namespace {

// Every cursor of the program, in the order they are loaded.
constexpr int16_t kCursorIds[] = {
    200, 4,   2,   156, 157, 204, 205, 206, 207, 208, 209, 210, 211, 212, 215, 216, 217, 218, 161,
    162, 220, 221, 222, 223, 224, 402, 225, 226, 116, 117, 118, 119, 120, 121, 122, 123, 136, 137,
    138, 139, 158, 159, 99,  98,  140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152,
    153, 154, 155, 160, 213, 128, 129, 130, 131, 132, 133, 134, 135, 400, 401, 405, 406,
};
// Entry i is the cursor of direction i.
constexpr int16_t kDirectionCursorIds[9] = {128, 213, 132, 130, 135, 129, 134, 131, 133};
constexpr int16_t kCurrentAtStart = 4;
constexpr int16_t kColorCursorId = 200;

struct LoadedCursors {
    std::map<int16_t, const OktCursor*> by_id;
    std::array<const OktCursor*, 9> by_direction{};
    const OktCursor* color_200 = nullptr;
};

LoadedCursors& loaded()
{
    static LoadedCursors cursors;
    return cursors;
}

} // namespace

const OktCursor* load_cursor(int16_t id)
{
    return OktGetCursor(id);
}

bool load_app_cursors()
{
    LoadedCursors& cursors = loaded();
    // Stops at the first missing cursor: those before it stay in the table by id, while the
    // directions and cursor 200 are not yet filled in.
    for (int16_t id : kCursorIds) {
        const OktCursor* cursor = load_cursor(id);
        if (!cursor) {
            plain_message_box("no cursor - application may be in use - exitting");
            return false;
        }
        cursors.by_id[id] = cursor;
        if (id == kCurrentAtStart)
            OktSetCursor(cursor);
    }
    // Each direction's id also stands in kCursorIds, so `[]` finds a loaded cursor here; for an id
    // outside that list it would add a null entry.
    for (size_t i = 0; i < cursors.by_direction.size(); ++i)
        cursors.by_direction[i] = cursors.by_id[kDirectionCursorIds[i]];
    // There are no colour cursors here: the colour form is the black-and-white one.
    cursors.color_200 = cursors.by_id[kColorCursorId];
    return true;
}

const OktCursor* app_cursor(int16_t id)
{
    const auto& by_id = loaded().by_id;
    const auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
}

const OktCursor* direction_cursor(int index)
{
    return index >= 0 && index < 9 ? loaded().by_direction[size_t(index)] : nullptr;
}

const OktCursor* color_cursor_200()
{
    return loaded().color_200;
}
