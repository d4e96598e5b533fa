/*
 * Keeps one current cursor and a hiding level, and sends the outcome to the backend after each
 * change. Cursor resources are decoded from big-endian bytes into records: those handed to callers
 * stay in a map by id, while the arrow has a copy of its own. Setting a cursor copies it, so
 * reading the same id again does not alter what is shown.
 */
#include "platform/okt_cursors.h"

#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

#include <map>
#include <memory>
#include <optional>

namespace {

constexpr OktResType kCursorType = OktFourCC("CURS");

struct CursorState {
    OktCursor current;
    int32_t level = 0; // 0 shown, below 0 hidden
    std::optional<OktCursor> arrow;
    std::map<int16_t, std::unique_ptr<OktCursor>> records; // OktGetCursor's, by id
};

CursorState& cursors()
{
    static CursorState state;
    return state;
}

// Hands the current cursor to the backend, or null while it is hidden.
void show_current()
{
    const CursorState& s = cursors();
    OktCurrentBackend().set_cursor(s.level < 0 ? nullptr : &s.current, s.current.id);
}

int16_t big_endian_16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The 'CURS' resource `id` decoded from its stored big-endian form; nothing
// when it is missing or too short to hold a cursor.
std::optional<OktCursor> read_cursor(int16_t id)
{
    const OktHandle h = OktGetResource(kCursorType, id);
    if (!h)
        return std::nullopt;
    if (!*h)
        OktLoadResource(h);
    // Tested again after the load, which may leave the handle empty; the reads below reach byte
    // 67.
    if (!*h || OktGetHandleSize(h) < kOktCursorResourceSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    OktCursor c;
    for (int row = 0; row < 16; ++row) {
        c.data[row] = uint16_t(big_endian_16(p + 2 * row));
        c.mask[row] = uint16_t(big_endian_16(p + 32 + 2 * row));
    }
    c.hotSpot = OktPoint{big_endian_16(p + 64), big_endian_16(p + 66)};
    c.id = id;
    return c;
}

} // namespace

const OktCursor* OktGetCursor(int16_t id)
{
    const std::optional<OktCursor> c = read_cursor(id);
    if (!c)
        return nullptr;
    // An existing record is overwritten in place, so pointers from earlier calls stay valid.
    std::unique_ptr<OktCursor>& record = cursors().records[id];
    if (!record)
        record = std::make_unique<OktCursor>();
    *record = *c;
    return record.get();
}

void OktSetCursor(const OktCursor* cursor)
{
    cursors().current = *cursor;
    show_current();
}

void OktInitCursor()
{
    CursorState& s = cursors();
    if (!s.arrow)
        s.arrow = read_cursor(kOktArrowCursor);
    s.current = s.arrow.value_or(OktCursor{});
    s.level = 0;
    show_current();
}

void OktHideCursor()
{
    --cursors().level;
    show_current();
}

void OktShowCursor()
{
    CursorState& s = cursors();
    // Surplus shows are not counted: at level 0 another show changes nothing, and the next hide
    // still hides.
    if (s.level < 0)
        ++s.level;
    show_current();
}
