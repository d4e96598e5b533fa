// layers/layers_list_tokens.cpp: the layers list's script commands,
// floater_move (150) and floater_list_attributes (256), which name floaters
// by their selection paths.
#include "layers/layers_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/layers_list_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_store.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/text_form_string_data.h"
#include "script/token_payload.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int32_t kMoveHeaderLength = kScriptTokenHeaderSize + 8;       // two sizes
constexpr int32_t kAttributesHeaderLength = kScriptTokenHeaderSize + 6; // two bytes, a size
// Only bounds the number accepted in the text; the far smaller kPathPayloadLimit is applied
// separately when the data lines are read.
constexpr int32_t kPathSizeLimit = 100000000;
// Paths name at most 16 levels of a few digits each: a payload beyond this
// holds no path this program could have written.
constexpr int32_t kPathPayloadLimit = 2048;
constexpr int16_t kOutOfMemoryMessage = 11;

using PathBytes = std::vector<uint8_t>;

// ---- text form

// A size word, then its string_data lines; the size must be even (paths are padded).
bool parse_sized_path(const char** cursor, const char* word, PathBytes& out)
{
    int32_t size = 0;
    if (!script_parse_long(cursor, word, &size, 0, kPathSizeLimit) || !script_parse_end_of_line(cursor))
        return false;
    if (size % 2 != 0) {
        script_parse_fail(kParseBadData);
        return false;
    }
    // The declared size and the capped one are both passed: a size of 5000 goes in as 5000 with a
    // cap of 2048.
    return parse_string_data(size, std::min(size, kPathPayloadLimit), false, out);
}

// ---- tokens

bool put_move(Session* session, std::span<const uint8_t> from, std::span<const uint8_t> to)
{
    // The header's length covers the whole token, so both sizes must be known before the first
    // put. Paths of 6 and 4 bytes make an 18-byte payload: the sizes at 0 to 7, `from` at 8 to 13
    // and `to` at 14 to 17. The chain stops at the first put that fails.
    ScriptTokenSink sink(session);
    const int32_t sizes[2] = {int32_t(from.size()), int32_t(to.size())};
    return sink.header(kTokenFloaterMove, 0, kMoveHeaderLength + sizes[0] + sizes[1]) &&
           sink.put(sizes, sizeof sizes, kItemInt32) && sink.put(from.data(), sizes[0], kItemBytes) &&
           sink.put(to.data(), sizes[1], kItemBytes);
}

bool put_list_attributes(Session* session, uint8_t open, uint8_t visible, std::span<const uint8_t> path)
{
    ScriptTokenSink sink(session);
    const uint8_t bytes[2] = {open, visible};
    const int32_t size = int32_t(path.size());
    return sink.header(kTokenFloaterListAttributes, 0, kAttributesHeaderLength + size) &&
           sink.put(bytes, 2, kItemBytes) && sink.put(&size, sizeof size, kItemInt32) &&
           sink.put(path.data(), size, kItemBytes);
}

using Payload = ScriptTokenPayload<kPathPayloadLimit>;

// Both spans point into the Payload they were read from and hold no copy, so that Payload must
// outlive them.
struct MovePayload {
    std::span<const uint8_t> from, to;
};

// The sizes must account for the token's whole length.
bool read_move(Session* session, const ScriptToken& header, Payload& payload, MovePayload& out)
{
    // The sizes are added in 64 bits because two large ones would overflow 32: 2000000000 twice is
    // 4000000000. Negative sizes are refused first, so one cannot cancel out the other and still
    // match the remaining length.
    int32_t sizes[2] = {};
    if (!payload.read(session, header) || !payload.reader.item(kItemInt32, sizes, sizeof sizes) ||
        sizes[0] < 0 || sizes[1] < 0 || int64_t(sizes[0]) + sizes[1] != int64_t(payload.reader.remaining()))
        return false;
    // The paths start after the two 4-byte sizes. Their sum equals the remaining length by now, so
    // it fits 32 bits.
    const std::span<const uint8_t> rest(payload.bytes + 8, std::size_t(sizes[0] + sizes[1]));
    out.from = rest.first(std::size_t(sizes[0]));
    out.to = rest.subspan(std::size_t(sizes[0]));
    return true;
}

// As with MovePayload, the path is a view into the Payload's bytes.
struct AttributesPayload {
    uint8_t open = 0, visible = 0;
    std::span<const uint8_t> path;
};

bool read_list_attributes(Session* session, const ScriptToken& header, Payload& payload,
                          AttributesPayload& out)
{
    uint8_t bytes[2] = {};
    int32_t size = 0;
    // Both flags must be exactly 0 or 1, the range the text form accepts too, and the path must
    // fill the rest of the token. A 4-byte path thus needs a payload of 10 bytes: two flags, a
    // 4-byte size and the path.
    if (!payload.read(session, header) || !payload.reader.item(kItemBytes, bytes, 2) ||
        !payload.reader.item(kItemInt32, &size, sizeof size) || size < 0 ||
        size != int32_t(payload.reader.remaining()) || bytes[0] > 1 || bytes[1] > 1)
        return false;
    out.open = bytes[0];
    out.visible = bytes[1];
    out.path = std::span<const uint8_t>(payload.bytes + 6, std::size_t(size));
    return true;
}

// The floater or list head a recorded path names, or null (alert shown).
CircularList* resolve_path(std::span<const uint8_t> path)
{
    OktHandle handle = OktNewHandle(int32_t(path.size()));
    if (handle == nullptr) {
        (void)alert_message(kOutOfMemoryMessage);
        return nullptr;
    }
    // parse_selection_path takes a handle, so the bytes are copied into a temporary one. It is
    // disposed of as soon as the path is resolved.
    std::copy(path.begin(), path.end(), reinterpret_cast<uint8_t*>(*handle));
    CircularList* item = parse_selection_path(handle);
    OktDisposeHandle(handle);
    return item;
}

// The span looks straight into the handle's block, so it must be used up before the handle is
// disposed of.
std::span<const uint8_t> handle_bytes(OktHandle handle)
{
    return {reinterpret_cast<const uint8_t*>(*handle), std::size_t(OktGetHandleSize(handle))};
}

bool parse_move(Session* session, const char** cursor)
{
    PathBytes from, to;
    char line[256];
    const char* p = nullptr;
    // The text form takes two named lines, each followed by its path data. The second is read into
    // `line`, and `p` walks through it. No token is put until both paths have parsed, so bad text
    // leaves no partial token.
    return parse_sized_path(cursor, "item_size", from) && script_read_named_line(&p, line, "floater_move2") &&
           parse_sized_path(&p, "to_size", to) && put_move(session, from, to);
}

bool print_move(const MovePayload& move)
{
    char line[64];
    std::snprintf(line, sizeof line, "floater_move item_size %ld\n", long(move.from.size()));
    if (!print_text(line) || !print_string_data(move.from))
        return false;
    // The second line needs its own name, floater_move2, because parse_move looks for exactly that
    // before it reads to_size.
    std::snprintf(line, sizeof line, "  floater_move2 to_size %ld\n", long(move.to.size()));
    return print_text(line) && print_string_data(move.to);
}

void execute_move(const MovePayload& move)
{
    // Both paths are resolved before the move, since moving the floater could change what the
    // second one names. If the first fails, the second is not tried.
    CircularList* from = resolve_path(move.from);
    CircularList* to = from != nullptr ? resolve_path(move.to) : nullptr;
    if (from != nullptr && to != nullptr)
        floater_move_command(static_cast<FloaterRecord*>(from), to);
    (void)put_move(nullptr, move.from, move.to);
}

bool parse_list_attributes(Session* session, const char** cursor)
{
    int16_t open = 0, visible = 0;
    PathBytes path;
    // Nothing is put until every value has parsed. The limits of 0 and 1 also make the narrowing
    // to bytes below lossless.
    return script_parse_short(cursor, "open", &open, 0, 1) &&
           script_parse_short(cursor, "visible", &visible, 0, 1) &&
           parse_sized_path(cursor, "item_size", path) &&
           put_list_attributes(session, uint8_t(open), uint8_t(visible), path);
}

bool print_list_attributes(const AttributesPayload& attributes)
{
    char line[96];
    std::snprintf(line, sizeof line, "floater_list_attributes open %d visible %d item_size %ld\n",
                  attributes.open, attributes.visible, long(attributes.path.size()));
    return print_text(line) && print_string_data(attributes.path);
}

void execute_list_attributes(const AttributesPayload& attributes)
{
    // The token is then put again with the values it came with, not with the floater's state after
    // the change.
    if (CircularList* item = resolve_path(attributes.path))
        apply_floater_list_attributes(static_cast<FloaterRecord*>(item), attributes.open, attributes.visible);
    (void)put_list_attributes(nullptr, attributes.open, attributes.visible, attributes.path);
}

} // namespace

void apply_floater_list_attributes(FloaterRecord* floater, uint8_t open, uint8_t visible)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || floater == nullptr)
        return;
    // Only a group can be open or closed; for other floaters `open` is ignored. The rows are
    // listed again only when the state really changes.
    if (floater->type == kFloaterGroup && floater->expanded != open) {
        floater->expanded = open;
        if (open == 0)
            compute_group_bounds(floater);
        rebuild_channel_list();
        update_ui_for_current_floater(1);
    }
    const bool hidden = (floater->flags & kFloaterHidden) != 0;
    // True when the floater is not yet as asked. Hidden with visible 1 compares true with true, so
    // it is shown; shown with visible 1 compares false with true, so nothing is redrawn.
    if (hidden == (visible != 0)) {
        set_row_hidden(document, floater, visible == 0);
        redraw_state_objects(kLayersListState, true);
        publish_selected_floaters_bounds(false);
    }
    set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

void record_row_list_attributes(FloaterRecord* floater)
{
    OktHandle path = selection_path_of(floater);
    if (path == nullptr)
        return;
    // Other floaters record 0, which apply_floater_list_attributes ignores when the token is
    // played.
    const uint8_t open = floater->type == kFloaterGroup ? floater->expanded : uint8_t(0);
    (void)put_list_attributes(nullptr, open, (floater->flags & kFloaterHidden) == 0 ? 1 : 0,
                              handle_bytes(path));
    OktDisposeHandle(path);
}

void record_move_between(FloaterRecord* floater, CircularList* after)
{
    // Both paths describe the list as it stands now, so the floater must still be in its starting
    // place when this is called. If either path cannot be made, nothing is recorded, and the one
    // that was made is still disposed of.
    OktHandle from = selection_path_of(floater);
    OktHandle to = from != nullptr ? selection_path_of(after) : nullptr;
    if (from != nullptr && to != nullptr)
        (void)put_move(nullptr, handle_bytes(from), handle_bytes(to));
    if (from != nullptr)
        OktDisposeHandle(from);
    if (to != nullptr)
        OktDisposeHandle(to);
}

uint8_t script_floater_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    // Declared ahead of `move`, whose spans point into it, and kept for the whole call so that
    // printing and executing can use them.
    Payload payload;
    MovePayload move;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("floater_move", script_floater_move);
        register_script_token(kTokenFloaterMove, script_floater_move, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_move(session, context.text);
    case kScriptOpPrintText:
        return read_move(session, *header, payload, move) && print_move(move);
    case kScriptOpExecute:
        // Only a malformed token gives 0. A move that the command turns down, or a path that names
        // nothing, still counts as executed.
        if (!read_move(session, *header, payload, move))
            return 0;
        execute_move(move);
        return 1;
    case kScriptOpDescribe:
        // Describing only checks that the token reads correctly; nothing is printed or moved.
        return read_move(session, *header, payload, move);
    }
    return 1;
}

uint8_t script_floater_list_attributes(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    Payload payload;
    AttributesPayload attributes;
    switch (op) {
    case kScriptOpRegister:
        // The keyword leads text lines to this routine and the token number leads recorded tokens
        // to it, so both must be registered.
        register_script_keyword("floater_list_attributes", script_floater_list_attributes);
        register_script_token(kTokenFloaterListAttributes, script_floater_list_attributes,
                              kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_list_attributes(session, context.text);
    case kScriptOpPrintText:
        return read_list_attributes(session, *header, payload, attributes) &&
               print_list_attributes(attributes);
    case kScriptOpExecute:
        // The values are checked in full before anything is applied, so a malformed token changes
        // no floater.
        if (!read_list_attributes(session, *header, payload, attributes))
            return 0;
        execute_list_attributes(attributes);
        return 1;
    case kScriptOpDescribe:
        return read_list_attributes(session, *header, payload, attributes);
    }
    // Operations without a case of their own are accepted without doing anything.
    return 1;
}
