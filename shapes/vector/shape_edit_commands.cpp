// shapes/vector/shape_edit_commands.cpp: the shape editing commands. One
// table of keywords, tokens and payload items serves the token, text and
// description forms and the recorders of every command but
// control_point_wing_change (shape_wing_change.cpp).
#include "shapes/vector/shape_edit_commands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "palettes/context_menu_services.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/pen_tool.h"
#include "shapes/vector/point_drags.h"
#include "shapes/vector/segment_reshape.h"
#include "shapes/vector/shape_edit_services.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"

namespace {

// Carries each shape editing command between a binary token, a line of text and a row of int32
// values. kCommands gives every command its keyword, items and replay function, and the item kinds
// decide size, printing, parsing and description. A handler call enters through
// shape_edit_command, finds its row and goes to run_command, which reads the payload into Values
// before it prints, replays or describes it. The recorders go the other way, through record_values
// to write_values. The item order of a row must match the indexes used by its replay function and
// its recorder.
enum class Item : uint8_t {
    Fixed,  // i32 16.16, printed value / 65536
    Fract,  // i32 2.30, printed value / 2^30
    Switch, // u16 0 or 1
};

struct ItemForm {
    const char* name;
    Item kind;
    int16_t label;
};

// Six items of 4 bytes plus the 8-byte header make the 32 bytes of kLongestEditToken, so a row
// with more items needs both constants raised.
constexpr int kMaxItems = 6;
using Values = std::array<int32_t, kMaxItems>;

struct EditCommand {
    int16_t token;
    const char* keyword;
    int count;
    ItemForm items[kMaxItems];
    // Replays the command; false when nothing was done. A command whose
    // operation does not record itself records here when it was done.
    bool (*execute)(const Values& v);
};

constexpr uint16_t kEditTokenFlags = kTokenNeedsPicture;
constexpr double kFractOne = 1073741824.0;

// Takes the values at `at` and `at` + 1 as x and y: for curve_move, 0 gives fromx, fromy and 2
// gives tox, toy. `at` must not exceed 4.
FixedPoint point_at(const Values& v, int at)
{
    return {v[size_t(at)], v[size_t(at) + 1]};
}

void record_values(int16_t token, const Values& v);

bool replay_curve_move(const Values& v)
{
    FixedPoint from = point_at(v, 0), to = point_at(v, 2);
    return curve_drag(nullptr, &from, &to);
}

bool replay_control_point_move(const Values& v)
{
    return drag_selected_shape_points(point_at(v, 0));
}

bool replay_join(const Values&)
{
    return join_endpoints();
}

bool replay_make_compound(const Values&)
{
    return make_compound();
}

bool replay_release_compound(const Values&)
{
    return release_compound();
}

bool replay_delete_control_points(const Values& v)
{
    delete_control_points(v[0] != 0);
    return true;
}

// Needs a front document with a current floater; when either is missing the && chain stops before
// duplicate_shape and the result is false.
bool replay_duplicate_shapes(const Values&)
{
    const DocumentRecord* document = front_document();
    return document != nullptr && document->current_floater != nullptr && duplicate_shape();
}

bool replay_average_points(const Values& v)
{
    // average_selected_points takes no arguments, so the axes are handed over in this shared
    // variable before the call. They stay set afterwards, also when nothing was averaged.
    average_points_axes = {v[0] != 0, v[1] != 0};
    if (!average_selected_points())
        return false;
    // Recorded only after success, so a replay that did nothing leaves no token in a recording.
    record_values(kTokenAveragePoints, v);
    return true;
}

bool replay_pen_point(const Values& v)
{
    return pen_tool_click(nullptr, point_at(v, 0), point_at(v, 2));
}

bool replay_delete_back(const Values&)
{
    return delete_path_end_point();
}

bool replay_adjust(const Values& v)
{
    if (!replay_adjust_shape_handles(v[0] != 0, v[1] != 0, v[2], v[3], v[4], v[5]))
        return false;
    record_values(kTokenAdjustShapeHandles, v);
    return true;
}

// The matrix is passed on as 2.30 fractions, so 1.0 arrives as 1073741824; replay_skew hands over
// 16.16 values, where 1.0 is 65536. The rows look alike, but their matrices cannot be
// interchanged.
bool replay_rotate(const Values& v)
{
    if (!replay_rotate_shapes(v[0], v[1], v[2], v[3], v[4], v[5]))
        return false;
    record_values(kTokenRotateShapes, v);
    return true;
}

bool replay_skew(const Values& v)
{
    if (!replay_skew_shapes(v[0], v[1], v[2], v[3], v[4], v[5]))
        return false;
    record_values(kTokenSkewShapes, v);
    return true;
}

bool replay_scissors(const Values& v)
{
    return cut_shape_at(point_at(v, 0));
}

bool replay_add_point(const Values& v)
{
    return add_point_at(point_at(v, 0));
}

bool replay_delete_point(const Values& v)
{
    return delete_point_at(point_at(v, 0));
}

bool replay_corner_click(const Values& v)
{
    return convert_point_click(nullptr, point_at(v, 0), point_at(v, 2));
}

constexpr Item F = Item::Fixed;
constexpr Item R = Item::Fract;
constexpr Item S = Item::Switch;

// The items of a row stand in the order of the token's payload and of the text line, so moving one
// changes both formats. Row order matters only to the static_assert below, which picks rows by
// index.
constexpr EditCommand kCommands[] = {
    {kTokenCurveMove,
     "curve_move",
     4,
     {{"fromx", F, 345}, {"fromy", F, 345}, {"tox", F, 345}, {"toy", F, 345}},
     replay_curve_move},
    {kTokenControlPointMove,
     "control_point_move",
     2,
     {{"delta_x", F, 106}, {"delta_y", F, 107}},
     replay_control_point_move},
    {kTokenJoin, "join", 0, {}, replay_join},
    {kTokenMakeCompoundPath, "make_compound_path", 0, {}, replay_make_compound},
    {kTokenReleaseCompoundPaths, "release_compound_paths", 0, {}, replay_release_compound},
    {kTokenDeleteControlPoints,
     "delete_control_points",
     1,
     {{"sever", S, 106}},
     replay_delete_control_points},
    {kTokenDuplicateShapes, "duplicate_shapes", 0, {}, replay_duplicate_shapes},
    {kTokenAveragePoints, "average_points", 2, {{"x", S, 106}, {"y", S, 106}}, replay_average_points},
    {kTokenPenPoint,
     "pen_point",
     4,
     {{"p1x", F, 345}, {"p1y", F, 346}, {"p2x", F, 347}, {"p2y", F, 348}},
     replay_pen_point},
    {kTokenDeleteBack, "delete_back", 0, {}, replay_delete_back},
    {kTokenAdjustShapeHandles,
     "adjust_shape_handles",
     6,
     {{"x_apply", S, 345},
      {"y_apply", S, 345},
      {"x_factor", F, 345},
      {"y_factor", F, 346},
      {"anchor_x", F, 347},
      {"anchor_y", F, 348}},
     replay_adjust},
    {kTokenRotateShapes,
     "rotate_shapes",
     6,
     {{"matrix_xx", R, 345},
      {"matrix_xy", R, 346},
      {"matrix_yx", R, 347},
      {"matrix_yy", R, 348},
      {"anchor_x", F, 347},
      {"anchor_y", F, 348}},
     replay_rotate},
    {kTokenSkewShapes,
     "skew_shapes",
     6,
     {{"matrix_xx", F, 345},
      {"matrix_xy", F, 346},
      {"matrix_yx", F, 347},
      {"matrix_yy", F, 348},
      {"anchor_x", F, 347},
      {"anchor_y", F, 348}},
     replay_skew},
    {kTokenScissorsClick, "scissors_click", 2, {{"x", F, 347}, {"y", F, 348}}, replay_scissors},
    {kTokenControlPointAdd, "control_point_add", 2, {{"x", F, 347}, {"y", F, 348}}, replay_add_point},
    {kTokenControlPointSub, "control_point_sub", 2, {{"x", F, 347}, {"y", F, 348}}, replay_delete_point},
    {kTokenCornerClick,
     "corner_click",
     4,
     {{"start_x", F, 347}, {"start_y", F, 348}, {"end_x", F, 347}, {"end_y", F, 348}},
     replay_corner_click},
};

// Linear search by token id; null when no row has it, as for 191, which has its own handler.
const EditCommand* command_of(int16_t token)
{
    for (const EditCommand& c : kCommands)
        if (c.token == token)
            return &c;
    return nullptr;
}

constexpr int32_t item_bytes(Item kind)
{
    return kind == Item::Switch ? 2 : 4;
}

// Header plus item sizes. For adjust_shape_handles that is 8 + 2 + 2 + 4 x 4 = 28; join has no
// items and is the bare header of 8.
constexpr int32_t token_length(const EditCommand& c)
{
    int32_t length = kScriptTokenHeaderSize;
    for (int i = 0; i < c.count; ++i)
        length += item_bytes(c.items[i].kind);
    return length;
}

constexpr int32_t kLongestEditToken = 32;
// Stops the build when the items of these rows, the header size or the row order change: row 0 is
// curve_move, 5 delete_control_points, 7 average_points, 10 adjust_shape_handles, 11 rotate_shapes
// and 2 join. A row inserted ahead of them shifts the indexes.
static_assert(token_length(kCommands[0]) == 24 && token_length(kCommands[5]) == 10 &&
              token_length(kCommands[7]) == 12 && token_length(kCommands[10]) == 28 &&
              token_length(kCommands[11]) == kLongestEditToken && token_length(kCommands[2]) == 8);

// Any nonzero word becomes 1, so a token holding 5 reads as 1 and is written out again as 1.
int32_t switch_value(uint16_t stored)
{
    return stored != 0 ? 1 : 0;
}

// ---- the token form

bool write_values(const EditCommand& c, Session* session, const Values& v)
{
    // The length in the header includes the header itself, which is what read_values compares
    // against. Items follow in table order; after the first failure `ok` short-circuits the
    // remaining writes.
    ScriptTokenSink sink(session);
    bool ok = sink.header(c.token, 0, token_length(c));
    for (int i = 0; i < c.count; ++i) {
        if (c.items[i].kind == Item::Switch) {
            ok = ok && sink.word(int16_t(switch_value(uint16_t(v[size_t(i)]))));
        } else {
            const int32_t value = v[size_t(i)];
            ok = ok && sink.put(&value, sizeof value, kItemInt32);
        }
    }
    return ok;
}

// The null session sends the token to the open recordings instead of one given session. An id
// outside the table is ignored and a failed write is not reported, so recording cannot make the
// edit itself fail.
void record_values(int16_t token, const Values& v)
{
    if (const EditCommand* c = command_of(token))
        (void)write_values(*c, nullptr, v);
}

// The payload, its length checked against the table before an item is read.
bool read_values(const EditCommand& c, Session* session, const ScriptToken& header, Values* v,
                 int32_t* position)
{
    // A rotate_shapes header must say exactly 32; with 30 or 36 the payload is skipped and not
    // read into the 24-byte buffer below.
    if (header.length != token_length(c)) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kLongestEditToken - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    // Fills the values in table order. When an item fails, the earlier ones stay written, so they
    // count only if the result is true.
    for (int i = 0; i < c.count; ++i) {
        int32_t& value = (*v)[size_t(i)];
        if (c.items[i].kind == Item::Switch) {
            uint16_t stored = 0;
            if (!payload.reader.item(kItemWords16, &stored, sizeof stored))
                return false;
            value = switch_value(stored);
        } else if (!payload.reader.item(kItemInt32, &value, sizeof value)) {
            return false;
        }
    }
    return payload.whole();
}

// ---- the text form

bool print_values(const EditCommand& c, const Values& v)
{
    // Large enough for the table: the longest line, skew_shapes with every value at -32768.00000,
    // has 147 characters before the newline. That keeps `at` below the buffer size, so `room`
    // cannot wrap around. Redo the sum when a row grows.
    char line[256];
    int at = std::snprintf(line, sizeof line, "%s", c.keyword);
    for (int i = 0; i < c.count; ++i) {
        const ItemForm& item = c.items[i];
        const int32_t value = v[size_t(i)];
        const size_t room = sizeof line - size_t(at);
        switch (item.kind) {
        case Item::Fixed:
            at += std::snprintf(line + at, room, " %s %8.5f", item.name, double(value) / 65536.0);
            break;
        case Item::Fract:
            // Five decimals are coarser than a 2.30 fraction: 759250125 prints as 0.70711, which
            // fract_of turns into 759253581. A rotate_shapes matrix can therefore change slightly
            // on its way through text, while the token keeps all 32 bits.
            at += std::snprintf(line + at, room, " %s %8.5f", item.name, double(value) / kFractOne);
            break;
        case Item::Switch:
            at += std::snprintf(line + at, room, " %s %d", item.name, int(value));
            break;
        }
    }
    std::snprintf(line + at, sizeof line - size_t(at), "\n");
    return print_text(line);
}

// A real as a 2.30 fraction, value x 2^30 + 0.5 rounded down, saturating.
int32_t fract_of(double value)
{
    // 0.5 gives 536870912 and 1.0 gives 1073741824. 2.0 would be 2147483648, one above the int32
    // range, and comes out as 2147483647; -2.0 just fits as -2147483648.
    const double v = std::floor(value * kFractOne + 0.5);
    // Written as a negated comparison so that NaN, which fails every ordering, is caught here too;
    // the cast at the end would be undefined for it.
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

bool parse_item(const ItemForm& item, const char** cursor, int32_t* value)
{
    switch (item.kind) {
    case Item::Fixed:
        return script_parse_fixed(cursor, item.name, value, 0.0, -1.0);
    case Item::Fract: {
        double real = 0;
        if (!script_parse_double(cursor, item.name, &real, 0.0, -1.0))
            return false;
        *value = fract_of(real);
        return true;
    }
    case Item::Switch: {
        int16_t flag = 0;
        if (!script_parse_short(cursor, item.name, &flag, 0, 1))
            return false;
        *value = flag;
        return true;
    }
    }
    return false;
}

// Items must come in table order, each under its name, with nothing after the last. The token is
// written only when the whole line has parsed, so a bad line puts no partial token into the
// session.
bool parse_values(const EditCommand& c, Session* session, const char** cursor)
{
    Values v{};
    for (int i = 0; i < c.count; ++i)
        if (!parse_item(c.items[i], cursor, &v[size_t(i)]))
            return false;
    return script_parse_end_of_line(cursor) && write_values(c, session, v);
}

// `position` starts at the first payload item and moves on by each item's size, so every
// description refers to its own bytes: for adjust_shape_handles starting at p, the items are at p,
// p+2, p+4, p+8, p+12 and p+16.
void describe_values(const EditCommand& c, int32_t position)
{
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < c.count; ++i) {
        const ItemForm& item = c.items[i];
        switch (item.kind) {
        case Item::Fixed:
            describe_param_long_pair(item.label, position, kLeast, kMost);
            break;
        case Item::Fract:
            describe_param_long_bounds(item.label, position, kLeast, kMost);
            break;
        case Item::Switch:
            describe_param_short_range(item.label, position, 0, 1);
            break;
        }
        position += item_bytes(item.kind);
    }
}

// `self` is the template instance that was called, so each keyword and token is registered with
// its own handler. `header` is used only for printing, executing and describing; registering and
// parsing leave it alone.
uint8_t run_command(const EditCommand& c, ScriptHandler self, ScriptOp op, Session* session,
                    ScriptToken* header, ScriptContext context)
{
    Values v{};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(c.keyword, self);
        register_script_token(c.token, self, kEditTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_values(c, session, context.text);
    case kScriptOpPrintText:
        return read_values(c, session, *header, &v, &position) && print_values(c, v);
    case kScriptOpExecute:
        if (!read_values(c, session, *header, &v, &position))
            return 0;
        (void)c.execute(v);
        // Answers 1 once the payload has been read, also when the replay did nothing; 0 means that
        // the token could not be read.
        return 1;
    case kScriptOpDescribe:
        if (!read_values(c, session, *header, &v, &position))
            return 0;
        describe_values(c, position);
        return 1;
    }
    return 1;
}

// Fills from index 0 and leaves the rest zero: two arguments x and y give {x, y, 0, 0, 0, 0}. The
// list must not be longer than kMaxItems.
Values values_of(std::initializer_list<int32_t> list)
{
    Values v{};
    size_t i = 0;
    for (int32_t value : list)
        v[i++] = value;
    return v;
}

} // namespace

template <int16_t Token>
uint8_t shape_edit_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    // Looked up on the first call and kept for later ones. Token must have a row in kCommands,
    // since the pointer is used without a null test.
    static const EditCommand* const command = command_of(Token);
    return run_command(*command, shape_edit_command<Token>, op, session, header, context);
}

// The template's body is visible only in this source, so other sources can link a handler only if
// it is instantiated here. Every row of kCommands has its line; a new row needs one too.
template uint8_t shape_edit_command<kTokenMakeCompoundPath>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                            int16_t);
template uint8_t shape_edit_command<kTokenReleaseCompoundPaths>(ScriptOp, Session*, ScriptToken*,
                                                                ScriptContext, int16_t);
template uint8_t shape_edit_command<kTokenPenPoint>(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t);
template uint8_t shape_edit_command<kTokenDeleteBack>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                      int16_t);
template uint8_t shape_edit_command<kTokenCurveMove>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                     int16_t);
template uint8_t shape_edit_command<kTokenCornerClick>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                       int16_t);
template uint8_t shape_edit_command<kTokenControlPointMove>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                            int16_t);
template uint8_t shape_edit_command<kTokenDeleteControlPoints>(ScriptOp, Session*, ScriptToken*,
                                                               ScriptContext, int16_t);
template uint8_t shape_edit_command<kTokenControlPointAdd>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                           int16_t);
template uint8_t shape_edit_command<kTokenControlPointSub>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                           int16_t);
template uint8_t shape_edit_command<kTokenScissorsClick>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                         int16_t);
template uint8_t shape_edit_command<kTokenJoin>(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t);
template uint8_t shape_edit_command<kTokenDuplicateShapes>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                           int16_t);
template uint8_t shape_edit_command<kTokenAdjustShapeHandles>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                              int16_t);
template uint8_t shape_edit_command<kTokenRotateShapes>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                        int16_t);
template uint8_t shape_edit_command<kTokenSkewShapes>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                      int16_t);
template uint8_t shape_edit_command<kTokenAveragePoints>(ScriptOp, Session*, ScriptToken*, ScriptContext,
                                                         int16_t);

// This and the following recorders list their values in the item order of their kCommands row. The
// compiler would not notice a swap, since all of them are int32.
void record_curve_move(FixedPoint from, FixedPoint to)
{
    record_values(kTokenCurveMove, values_of({from.x, from.y, to.x, to.y}));
}

void record_control_point_move(FixedPoint delta)
{
    record_values(kTokenControlPointMove, values_of({delta.x, delta.y}));
}

// The empty braces give six zeros, but with a count of 0 only the 8-byte header is written.
void record_join()
{
    record_values(kTokenJoin, {});
}

void record_make_compound_path()
{
    record_values(kTokenMakeCompoundPath, {});
}

void record_release_compound_paths()
{
    record_values(kTokenReleaseCompoundPaths, {});
}

void record_delete_control_points(bool sever)
{
    record_values(kTokenDeleteControlPoints, values_of({sever ? 1 : 0}));
}

void record_duplicate_shapes()
{
    record_values(kTokenDuplicateShapes, {});
}

void record_average_points(bool x, bool y)
{
    record_values(kTokenAveragePoints, values_of({x ? 1 : 0, y ? 1 : 0}));
}

void record_pen_point(FixedPoint p1, FixedPoint p2)
{
    record_values(kTokenPenPoint, values_of({p1.x, p1.y, p2.x, p2.y}));
}

void record_delete_back()
{
    record_values(kTokenDeleteBack, {});
}

void record_adjust_shape_handles(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                                 FixedPoint anchor)
{
    record_values(kTokenAdjustShapeHandles,
                  values_of({x_apply ? 1 : 0, y_apply ? 1 : 0, x_factor, y_factor, anchor.x, anchor.y}));
}

// The entries are stored as they come, so the caller must supply 2.30 fractions: the identity is
// {1073741824, 0, 0, 1073741824}, where record_skew_shapes takes {65536, 0, 0, 65536}.
void record_rotate_shapes(const int32_t matrix[4], FixedPoint anchor)
{
    record_values(kTokenRotateShapes,
                  values_of({matrix[0], matrix[1], matrix[2], matrix[3], anchor.x, anchor.y}));
}

void record_skew_shapes(const int32_t matrix[4], FixedPoint anchor)
{
    record_values(kTokenSkewShapes,
                  values_of({matrix[0], matrix[1], matrix[2], matrix[3], anchor.x, anchor.y}));
}

void record_scissors_click(FixedPoint at)
{
    record_values(kTokenScissorsClick, values_of({at.x, at.y}));
}

void record_control_point_add(FixedPoint at)
{
    record_values(kTokenControlPointAdd, values_of({at.x, at.y}));
}

void record_control_point_sub(FixedPoint at)
{
    record_values(kTokenControlPointSub, values_of({at.x, at.y}));
}

void record_corner_click(FixedPoint start, FixedPoint end)
{
    record_values(kTokenCornerClick, values_of({start.x, start.y, end.x, end.y}));
}
