// shapes/vector/shape_wing_change.cpp: control_point_wing_change (token
// 191), the drag of one handle carried with a reference to the handle, and
// its replay (shape_edit_commands.h).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/text_form_string_data.h"
#include "script/token_payload.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/fixed_math.h"

namespace {

constexpr int16_t kWingChangeUndoLabel = 191;
constexpr int16_t kOutOfMemoryMessage = 11;
// The reference is written and read in pieces of at most this many bytes.
constexpr int32_t kPieceBytes = 32000;
// delta (two i32), corner and preserve (two bytes), size (u32).
constexpr int32_t kFixedPartBytes = kWingChangeLeast - kScriptTokenHeaderSize;

// A decoded token. delta is 16.16; corner and preserve hold 0 or 1; reference stays plain bytes
// until resolve parses it.
struct WingChange {
    FixedPoint delta;
    uint8_t corner = 0, preserve = 0;
    std::vector<uint8_t> reference;
};

// Sums are made in 64 bits and then held at the ends of the 32-bit range, so a far handle sticks
// at the limit: INT32_MAX + 1 gives INT32_MAX instead of wrapping to a negative.
int32_t saturated(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- the token form

bool write_wing_change(Session* session, FixedPoint delta, uint8_t corner, uint8_t preserve,
                       std::span<const uint8_t> reference)
{
    const int32_t size = int32_t(reference.size());
    ScriptTokenSink sink(session);
    const int32_t values[2] = {delta.x, delta.y};
    const uint8_t switches[2] = {uint8_t(corner != 0), uint8_t(preserve != 0)};
    // read_wing_change relies on this field order and length: it refuses a token whose size field
    // differs from the header length less kWingChangeLeast.
    bool ok = sink.header(kTokenControlPointWingChange, 0, kWingChangeLeast + size) &&
              sink.put(values, sizeof values, kItemInt32) && sink.put(switches, 2, kItemBytes) &&
              sink.put(&size, sizeof size, kItemInt32);
    // A reference of 70000 bytes would go out as 32000, 32000 and 6000. An empty one sends nothing
    // here, and the first failed piece ends the loop.
    for (int32_t at = 0; ok && at < size; at += kPieceBytes)
        ok = sink.put(reference.data() + at, std::min(kPieceBytes, size - at), kItemBytes);
    return ok;
}

// The whole token, its size checked against its length before the
// reference is read; the reference grows piece by piece with what arrives.
bool read_wing_change(Session* session, const ScriptToken& header, WingChange* w)
{
    // Taken in 64 bits so that a length below the minimum comes out negative and is refused.
    const int64_t rest = int64_t(header.length) - kWingChangeLeast;
    if (rest < 0 || rest > kWingChangeReferenceMax) {
        (void)session_skip_payload(session, header);
        return false;
    }
    int32_t values[2] = {};
    uint8_t switches[2] = {};
    uint32_t size = 0;
    if (session_get_bytes(session, values, sizeof values, kItemInt32) != kSessionReadDone ||
        session_get_bytes(session, switches, 2, kItemBytes) != kSessionReadDone ||
        session_get_bytes(session, &size, sizeof size, kItemInt32) != kSessionReadDone)
        return false;
    // The fixed part is already read, so just the remaining bytes are read away, into no buffer,
    // before refusing.
    if (int64_t(size) != rest) {
        (void)session_get_bytes(session, nullptr, int32_t(rest), kItemBytes);
        return false;
    }
    w->delta = {values[0], values[1]};
    w->corner = switches[0] != 0 ? 1 : 0;
    w->preserve = switches[1] != 0 ? 1 : 0;
    // After a failure part of the reference may already be in w, so w counts only when the answer
    // is true.
    try {
        for (int32_t at = 0; at < int32_t(size); at += kPieceBytes) {
            const int32_t n = std::min(kPieceBytes, int32_t(size) - at);
            w->reference.resize(size_t(at + n));
            if (session_get_bytes(session, w->reference.data() + at, n, kItemBytes) != kSessionReadDone)
                return false;
        }
    } catch (const std::bad_alloc&) {
        (void)alert_message(kOutOfMemoryMessage);
        return false;
    }
    return true;
}

// ---- the text form

bool print_wing_change(const WingChange& w)
{
    char line[200];
    // One 16.16 step is about 0.000015, so five decimals tell neighbouring values apart; a delta
    // of 98304 prints as 1.50000. The size precedes the bytes because the parser needs it to read
    // them.
    std::snprintf(line, sizeof line,
                  "control_point_wing_change delta_x %8.5f delta_y %8.5f corner %d preserve %d size %ld\n",
                  double(w.delta.x) / 65536.0, double(w.delta.y) / 65536.0, int(w.corner), int(w.preserve),
                  long(w.reference.size()));
    return print_text(line) && print_string_data(w.reference);
}

// The fields must stand in the order print_wing_change writes them. The outcome is a token in the
// session; no outline is changed here.
bool parse_wing_change(Session* session, const char** cursor)
{
    WingChange w;
    int16_t corner = 0, preserve = 0;
    int32_t size = 0;
    if (!script_parse_fixed(cursor, "delta_x", &w.delta.x, 0.0, -1.0) ||
        !script_parse_fixed(cursor, "delta_y", &w.delta.y, 0.0, -1.0) ||
        !script_parse_short(cursor, "corner", &corner, 0, 1) ||
        !script_parse_short(cursor, "preserve", &preserve, 0, 1) ||
        !script_parse_long(cursor, "size", &size, 0, kWingChangeReferenceMax) ||
        !script_parse_end_of_line(cursor))
        return false;
    // References are padded to an even size: an odd one would make a token
    // that no session reads back.
    if (size % 2 != 0) {
        script_parse_fail(kParseBadData);
        return false;
    }
    try {
        if (!parse_string_data(size, size, true, w.reference))
            return false;
    } catch (const std::bad_alloc&) {
        (void)alert_message(kOutOfMemoryMessage);
        script_parse_fail(kParseOutOfMemory);
        return false;
    }
    return write_wing_change(session, w.delta, uint8_t(corner), uint8_t(preserve), w.reference);
}

// ---- the replay

// The outline, point and handle the reference names, or false.
bool resolve(const WingChange& w, ShapeRecord** outline, int16_t* index, int16_t* kind)
{
    // parse_point_reference takes a handle, so the bytes go into a temporary one, which is
    // disposed of before the answer is judged.
    OktHandle text = OktNewHandle(int32_t(w.reference.size()));
    if (text == nullptr) {
        (void)alert_message(kOutOfMemoryMessage);
        return false;
    }
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (!w.reference.empty())
        std::memcpy(*text, w.reference.data(), w.reference.size());
    const bool found = parse_point_reference(text, outline, index, kind);
    OktDisposeHandle(text);
    return found && *outline != nullptr;
}

// Recorded again only once the reference names a handle: a replay that
// changes nothing leaves nothing in the recording.
bool execute_wing_change(const WingChange& w)
{
    ShapeRecord* outline = nullptr;
    int16_t index = -1, kind = -1;
    if (!resolve(w, &outline, &index, &kind))
        return false;
    (void)write_wing_change(nullptr, w.delta, w.corner, w.preserve, w.reference);
    // The token is written before the edit, and a failure to record it does not stop the replay.
    // apply_wing_change records nothing itself, so the token is not doubled.
    return apply_wing_change(outline, index, kind, w.corner != 0, w.preserve != 0, w.delta);
}

// Reflects the handle through the anchor: anchor 10 and handle 13 give 7. The doubling needs 64
// bits, since twice an anchor can leave the 32-bit range.
FixedPoint mirrored(FixedPoint anchor, FixedPoint handle)
{
    return {saturated(2 * int64_t(anchor.x) - handle.x), saturated(2 * int64_t(anchor.y) - handle.y)};
}

// The opposite handle keeps its length and points away from `moved`; it
// stays where it is when `moved` lies on the anchor (no direction).
FixedPoint kept_length(FixedPoint anchor, FixedPoint opposite, FixedPoint moved)
{
    const int32_t dx = saturated(int64_t(moved.x) - anchor.x), dy = saturated(int64_t(moved.y) - anchor.y);
    const int32_t away = fixed_hypot(dx, dy);
    if (away == 0)
        return opposite;
    const int32_t length =
        fixed_hypot(saturated(int64_t(opposite.x) - anchor.x), saturated(int64_t(opposite.y) - anchor.y));
    // The direction as fractions of one; neither part is longer than `away`. With the anchor at
    // 0,0, moved at 3,4 and an opposite length of 10 they are 0.6 and 0.8, and the opposite handle
    // lands at -6,-8.
    const int32_t ux = OktFracDiv(dx, away), uy = OktFracDiv(dy, away);
    return {saturated(int64_t(anchor.x) - OktFracMul(length, ux)),
            saturated(int64_t(anchor.y) - OktFracMul(length, uy))};
}

void invalidate_in_front_window(DocumentRecord* document, const OktRect& rect)
{
    if (document->window == nullptr)
        return;
    // OktInvalRect works on the current port, so the document's window is made current for it and
    // the caller's port is put back.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&rect);
    OktSetPort(saved);
}

} // namespace

// Moves one handle by delta, and the opposite one when the point is smooth. A first handle belongs
// to the anchor of point `index`; a second handle is stored there but belongs to the next anchor.
// False means a check failed and nothing was touched; past the checks the answer is true, even if
// no undo step could be begun.
bool apply_wing_change(ShapeRecord* outline, int32_t index, int16_t kind, bool corner, bool preserve,
                       FixedPoint delta)
{
    DocumentRecord* document = front_document();
    int32_t n = 0;
    ShapePoint* points = outline != nullptr ? outline_points(outline, &n) : nullptr;
    if (document == nullptr || points == nullptr || index < 0 || index >= n ||
        (kind != kWingFirstHandle && kind != kWingSecondHandle))
        return false;
    const bool closed = !(outline->flags & kShapeOpenPath);
    // Neighbours wrap in a closed outline: with 4 points, 0 follows 3 and 3 precedes 0. At the
    // ends of an open one they are -1 and must not be used as an index.
    const int32_t next = index + 1 < n ? index + 1 : (closed ? 0 : -1);
    const int32_t previous = index > 0 ? index - 1 : (closed ? n - 1 : -1);
    // The last point of an open path has no next anchor for a second handle to belong to.
    if (kind == kWingSecondHandle && next < 0)
        return false;
    // Kept before the lock, so that undoing never puts back a busy bit.
    if (undo_begin_objects(kWingChangeUndoLabel) != nullptr)
        (void)undo_note_shape_points(outline);
    const bool locked = lock_shape(outline);
    // The old selection goes first; done after the marks below, this would wipe them.
    deselect_all_shape_points(document);
    ShapePoint& p = points[index];
    // w is the point whose anchor the dragged handle turns about. Its corner bit, not that of p,
    // decides whether the opposite handle follows.
    ShapePoint& w = points[kind == kWingFirstHandle ? index : next];
    w.flags |= kShapePointMarked;
    // Both branches flag the point before w, since that point stores the handle arriving at w. At
    // the start of an open path there is none.
    if (kind == kWingSecondHandle)
        p.flags |= kShapePointHandlesShown;
    else if (previous >= 0)
        points[previous].flags |= kShapePointHandlesShown;
    // Flips the bit rather than setting it, so a second drag with corner makes the point smooth
    // again. It precedes the test below: a point turned into a corner by this drag leaves its
    // opposite handle alone.
    if (corner)
        w.flags ^= kShapePointCornerBit;
    OktRect before{};
    // The old area must be taken before a coordinate changes, or the old outline would not be
    // redrawn. A true answer from the call means there is no area.
    const bool had_area = !shape_dirty_area_of_edit(outline, &before);
    FixedPoint& dragged = kind == kWingFirstHandle ? p.first_control : p.second_control;
    const FixedPoint moved{saturated(int64_t(dragged.x) + delta.x), saturated(int64_t(dragged.y) + delta.y)};
    if (!(w.flags & kShapePointCornerBit)) {
        // Stays null where no opposite handle is moved: at the start of an open path, or when the
        // next point's kind bits are zero.
        FixedPoint* opposite = nullptr;
        if (kind == kWingFirstHandle && previous >= 0)
            opposite = &points[previous].second_control;
        else if (kind == kWingSecondHandle && (points[next].flags & kShapePointKindMask) != 0)
            opposite = &points[next].first_control;
        // preserve swings the opposite handle but keeps its length; otherwise it becomes the
        // mirror image, as long as the dragged one.
        if (opposite != nullptr)
            *opposite = preserve ? kept_length(w.anchor, *opposite, moved) : mirrored(w.anchor, moved);
    }
    dragged = moved;
    // Here the mirror image is stored whatever corner and preserve say. p.second_control must
    // already hold the moved handle, so this follows the assignment.
    if (kind == kWingSecondHandle && !closed && (points[next].flags & kShapePointKindMask) == 0)
        points[next].first_control = mirrored(points[next].anchor, p.second_control);
    // Renews the closing copy past the count, which the walks read as the end of the last segment.
    // It follows the edits because point 0 may be among the points changed.
    points[n] = points[0];
    OktRect after{};
    const bool has_area = !shape_dirty_area_of_edit(outline, &after);
    if (had_area)
        invalidate_in_front_window(document, before);
    if (has_area)
        invalidate_in_front_window(document, after);
    unlock_shape(outline, locked);
    // Bounds are computed for the shape found to hold the outline, or for the outline itself when
    // none is found.
    ShapeRecord* shape = shape_holding_outline(&document->floaters, outline);
    compute_shape_bounds(shape != nullptr ? shape : outline);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    return true;
}

uint8_t control_point_wing_change_command(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t)
{
    WingChange w;
    // Registering and parsing do not touch header. The other three read the token afresh, and the
    // && keeps one that fails to read from being printed or executed.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("control_point_wing_change", control_point_wing_change_command);
        register_script_token(kTokenControlPointWingChange, control_point_wing_change_command,
                              kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_wing_change(session, context.text);
    case kScriptOpPrintText:
        return read_wing_change(session, *header, &w) && print_wing_change(w);
    case kScriptOpExecute:
        return read_wing_change(session, *header, &w) && execute_wing_change(w);
    case kScriptOpDescribe:
        return read_wing_change(session, *header, &w);
    }
    return 1;
}

// Writes the token only and does not move the handle. Without a reference text nothing is
// recorded, and the caller is not told.
void record_control_point_wing_change(ShapeRecord* outline, int16_t index, int16_t kind, bool corner,
                                      bool preserve, FixedPoint delta)
{
    OktHandle text = point_reference_text(outline, index, kind);
    if (text == nullptr)
        return;
    const std::span<const uint8_t> reference(reinterpret_cast<const uint8_t*>(*text),
                                             size_t(OktGetHandleSize(text)));
    (void)write_wing_change(nullptr, delta, corner ? 1 : 0, preserve ? 1 : 0, reference);
    // The span looks into this handle, so it can be disposed of only after the write.
    OktDisposeHandle(text);
}
