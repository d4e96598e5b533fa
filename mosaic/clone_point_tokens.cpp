// mosaic/clone_point_tokens.cpp: clone_click, clone_src_add, clone_dest_add
// and clone_move, the tokens of the clone points.
#include "mosaic/clone_point_tokens.h"

#include <algorithm>
#include <cstdio>

#include "mosaic/clone_points.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/document_window.h"

namespace {

// Turns clone point placements and moves into script tokens and back. Script text goes through
// parse_point to write_point, and the record functions use the same writer with a null session, so
// both produce one layout. Printing, playing and describing all start at read_point, which checks
// the token before anything uses it. The four script entry points differ only in the token they
// hand to point_handler.
constexpr double kCoordinateMinimum = -32768.0;
constexpr double kCoordinateMaximum = 32767.0;
constexpr int16_t kListSource = 0;
constexpr int16_t kListDestination = 1;

// The default stands for clone_move, so a fifth token would need its own case or it would be
// registered under that word.
const char* token_keyword(int16_t token)
{
    switch (token) {
    case kTokenCloneClick:
        return "clone_click";
    case kTokenCloneSourceAdd:
        return "clone_src_add";
    case kTokenCloneDestinationAdd:
        return "clone_dest_add";
    default:
        return "clone_move";
    }
}

int32_t held_coordinate(int32_t value)
{
    return std::clamp(value, kClonePointFixedMinimum, kClonePointFixedMaximum);
}

// ---- What a token holds

struct PointToken {
    // The defaults matter for the other three tokens too: they carry no list or index, and these
    // zeros let them pass the range checks that read_point applies to every token.
    int16_t list = kListSource; // clone_move only
    int16_t index = 0;          // clone_move only
    FixedPoint image;
};

// The order is fixed: header, then list and index for a move, then x and y as 32-bit values.
// read_point takes the items in the same order, so the two must change together, along with the
// token lengths. Coordinates are written as given; the clamp is applied on reading.
bool write_point(Session* session, int16_t token, const PointToken& p)
{
    ScriptTokenSink sink(session);
    const bool move = token == kTokenCloneMove;
    if (!sink.header(token, 0, move ? kCloneMoveTokenLength : kClonePointTokenLength))
        return false;
    if (move && !(sink.word(p.list) && sink.word(p.index)))
        return false;
    return sink.put(&p.image.x, sizeof p.image.x, kItemLong32) &&
           sink.put(&p.image.y, sizeof p.image.y, kItemLong32);
}

// A token of any other length is skipped and refused before an item is
// read; the coordinates are held to the image range and a move names one of
// the two lists and one of their four places.
bool read_point(Session* session, int16_t token, const ScriptToken& header, PointToken* out)
{
    const bool move = token == kTokenCloneMove;
    // The lengths include the token header, which is why the payload buffer below subtracts its
    // size.
    if (header.length != (move ? kCloneMoveTokenLength : kClonePointTokenLength)) {
        (void)session_skip_payload(session, header);
        return false;
    }
    // Sized for a move, which has two words more than the other tokens, so one buffer serves all
    // four.
    ScriptTokenPayload<kCloneMoveTokenLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    ScriptPayloadReader& in = payload.reader;
    if (move && !(in.item(kItemWords16, &out->list, sizeof out->list) &&
                  in.item(kItemWords16, &out->index, sizeof out->index)))
        return false;
    if (!in.item(kItemLong32, &out->image.x, sizeof out->image.x) ||
        !in.item(kItemLong32, &out->image.y, sizeof out->image.y) || !payload.whole())
        return false;
    // Checked again although parse_point limits the same values, because record_clone_move writes
    // its index untested. List and index are refused when out of range, whereas coordinates are
    // pulled to the nearest limit.
    if (out->list != kListSource && out->list != kListDestination)
        return false;
    if (out->index < 0 || out->index >= kMaxClonePoints)
        return false;
    out->image = FixedPoint{held_coordinate(out->image.x), held_coordinate(out->image.y)};
    return true;
}

// The arguments must come in the order list, index, h, v, with nothing after them. For example,
// "list 1 index 2 h 10.5 v 20" gives destination place 2 with x 688128 and y 1310720 in 16.16. The
// token is written only once the whole line has parsed, so a bad line leaves no partial token.
uint8_t parse_point(Session* session, int16_t token, const char** cursor)
{
    PointToken p;
    if (token == kTokenCloneMove &&
        !(script_parse_short(cursor, "list", &p.list, kListSource, kListDestination) &&
          script_parse_short(cursor, "index", &p.index, 0, kMaxClonePoints - 1)))
        return 0;
    if (!script_parse_fixed(cursor, "h", &p.image.x, kCoordinateMinimum, kCoordinateMaximum) ||
        !script_parse_fixed(cursor, "v", &p.image.y, kCoordinateMinimum, kCoordinateMaximum) ||
        !script_parse_end_of_line(cursor))
        return 0;
    return write_point(session, token, p);
}

bool print_point(int16_t token, const PointToken& p)
{
    // The longest line, a move with both coordinates like -32768.00000, takes 56 characters, so
    // nothing is cut.
    char line[128];
    if (token == kTokenCloneMove)
        std::snprintf(line, sizeof line, "clone_move list %d index %d h %.5f v %.5f\n", int(p.list),
                      int(p.index), p.image.x / 65536.0, p.image.y / 65536.0);
    else
        std::snprintf(line, sizeof line, "%s h %.5f v %.5f\n", token_keyword(token), p.image.x / 65536.0,
                      p.image.y / 65536.0);
    return print_text(line);
}

// Played as the click or the drag that recorded it; the windows show the
// points where they now are.
bool execute_point(int16_t token, const PointToken& p)
{
    // A move addresses an existing place by list and index. The other tokens place a point, and
    // only clone_dest_add passes false for the source argument, so clone_click and clone_src_add
    // play alike.
    if (token == kTokenCloneMove)
        move_clone_point_to(p.list == kListSource, p.index, p.image);
    else
        place_clone_point_at(p.image, token != kTokenCloneDestinationAdd);
    invalidate_document_windows();
    return true;
}

// `self` is the public entry point to register, since this function's extra parameters do not fit
// the handler signature. In the cases that read, && stops a refused token from being printed or
// played.
uint8_t point_handler(int16_t token, ScriptHandler self, ScriptOp op, Session* session, ScriptToken* header,
                      ScriptContext context)
{
    PointToken p;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(token_keyword(token), self);
        register_script_token(token, self, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_point(session, token, context.text);
    case kScriptOpPrintText:
        return read_point(session, token, *header, &p) && print_point(token, p);
    case kScriptOpExecute:
        return read_point(session, token, *header, &p) && execute_point(token, p);
    case kScriptOpDescribe:
        // A point offers no parameter to the editor, but its payload is still read and checked, so
        // a malformed token is reported as 0.
        return read_point(session, token, *header, &p) ? 1 : 0;
    }
    return 1;
}

} // namespace

// For the placing tokens only: the list and index given here are fillers that write_point leaves
// out. With kTokenCloneMove they would be written and name source place 0.
void record_clone_point(int16_t token, FixedPoint image)
{
    (void)write_point(nullptr, token, PointToken{kListSource, 0, image});
}

// The index counts from 0 and is not tested here; one outside the list is refused when the token
// is read back.
void record_clone_move(bool source, int16_t index, FixedPoint image)
{
    (void)write_point(nullptr, kTokenCloneMove,
                      PointToken{source ? kListSource : kListDestination, index, image});
}

uint8_t script_cmd_clone_click(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    return point_handler(kTokenCloneClick, script_cmd_clone_click, op, session, header, context);
}

uint8_t script_cmd_clone_src_add(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    return point_handler(kTokenCloneSourceAdd, script_cmd_clone_src_add, op, session, header, context);
}

uint8_t script_cmd_clone_dest_add(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    return point_handler(kTokenCloneDestinationAdd, script_cmd_clone_dest_add, op, session, header, context);
}

uint8_t script_cmd_clone_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return point_handler(kTokenCloneMove, script_cmd_clone_move, op, session, header, context);
}
