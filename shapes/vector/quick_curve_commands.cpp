// shapes/vector/quick_curve_commands.cpp: quick_curve_data (187), the
// shape a Quick Curve stroke made, and quick_curve_close (188), "Close
// Selection" (freehand_curve.h).
#include <cstdio>
#include <span>
#include <vector>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "script/bare_command.h"
#include "script/hex_data_lines.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/shape_chunk.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Carries a Quick Curve stroke through the script system as raw shape data, and "Close Selection"
// as a command without data. Recording writes the shape into bytes and these into a token; parsing
// text builds the same token, and printing turns it back into text. Executing reads the token,
// rebuilds the shape and finishes it as a freehand stroke in the front document. Writer and reader
// share one layout, a size word followed by that many bytes, so the two must be changed together.
constexpr uint16_t kQuickCurveFlags = kTokenNeedsPicture;
constexpr int16_t kNoMemoryMessage = 11;

// The header, the size, then the data in pieces of at most 32000 bytes.
bool write_quick_curve_data_token(Session* session, std::span<const uint8_t> data)
{
    ScriptTokenSink sink(session);
    const int32_t size = int32_t(data.size());
    // The header states the whole length before any data go out: 100 data bytes give 112. After a
    // failed write `ok` stops the rest.
    bool ok = sink.header(kTokenQuickCurveData, 0, kQuickCurveDataHeader + size) &&
              sink.put(&size, sizeof size, kItemInt32);
    for (size_t at = 0; ok && at < data.size(); at += kQuickCurvePiece) {
        // The last piece takes what is left: 70000 bytes go out as 32000, 32000 and 6000. Empty
        // data write no piece at all.
        const size_t piece = std::min(data.size() - at, size_t(kQuickCurvePiece));
        ok = sink.put(data.data() + at, int32_t(piece), kItemBytes);
    }
    return ok;
}

// A size the token can carry: even (token lengths are) and within the limit.
bool size_fits(int64_t size)
{
    return size >= 0 && size <= kQuickCurveDataLimit && (size & 1) == 0;
}

// The token's data; false (the token skipped) when its size word is not its
// length less 12, or memory is short.
bool read_quick_curve_data(Session* session, const ScriptToken& header, std::vector<uint8_t>* data)
{
    // Worked out in 64 bits, so a length under 12 gives a negative size, which size_fits refuses
    // before any buffer is made.
    const int64_t size = int64_t(header.length) - kQuickCurveDataHeader;
    if (!size_fits(size)) {
        (void)session_skip_payload(session, header);
        return false;
    }
    const int32_t payload_size = header.length - kScriptTokenHeaderSize;
    if (!tile_cache_make_room(payload_size)) {
        (void)session_skip_payload(session, header);
        (void)alert_message(kNoMemoryMessage);
        return false;
    }
    std::vector<uint8_t> payload(size_t(payload_size), 0);
    if (session_get_payload(session, header, payload.data()) != kSessionReadDone)
        return false;
    ScriptPayloadReader reader{std::span<const uint8_t>(payload)};
    int32_t stated = 0;
    // The size word must agree with the length in the token header; a token where the two differ
    // is refused.
    if (!reader.item(kItemInt32, &stated, sizeof stated) || stated != size)
        return false;
    // Leaves out the 4 bytes of the size word, so the caller gets the shape data alone.
    data->assign(payload.begin() + 4, payload.end());
    return true;
}

bool parse_quick_curve_data(Session* session, const char** text)
{
    int32_t size = 0;
    if (!script_parse_long(text, "size", &size, 0, kQuickCurveDataLimit) || !script_parse_end_of_line(text))
        return false;
    // The range check above lets odd sizes through; 101, for instance, is refused here as bad
    // data.
    if (!size_fits(size)) {
        script_parse_fail(kParseBadData);
        return false;
    }
    if (!tile_cache_make_room(size)) {
        (void)alert_message(kNoMemoryMessage);
        return false;
    }
    std::vector<uint8_t> data(size_t(size), 0);
    // The hex lines must fill the whole buffer first; if they fail, no token is written.
    return parse_hex_data_lines(data) && write_quick_curve_data_token(session, data);
}

bool print_quick_curve_data(const std::vector<uint8_t>& data)
{
    char line[64];
    // Same wording and order as parse_quick_curve_data expects, so printed text can be parsed
    // again.
    std::snprintf(line, sizeof line, "quick_curve_data size %ld\n", long(data.size()));
    return print_text(line) && print_hex_data_lines(data);
}

void free_shape_list(CircularList* list)
{
    while (!list_is_empty(list)) {
        auto* shape = static_cast<ShapeRecord*>(list->next);
        // Unlinked before it is freed, so the loop's next look at the list never goes through a
        // freed shape.
        list_unlink(shape);
        free_shape_floater(shape);
    }
}

// The one shape the data hold, out of the list; null when the data are
// damaged or hold another count of shapes.
ShapeRecord* read_new_shape(const std::vector<uint8_t>& data)
{
    CircularList list;
    list_init(&list);
    size_t remaining = data.size();
    const uint8_t* end = read_shape_list_data(data.data(), &remaining, &list, nullptr);
    ShapeRecord* shape = nullptr;
    // Accepts the data only if they were used up to the last byte and the list holds exactly one
    // shape, the one whose next link leads back to the head.
    if (end != nullptr && remaining == 0 && !list_is_empty(&list) && list.next->next == &list) {
        shape = static_cast<ShapeRecord*>(list.next);
        // Taken off the list so that the cleanup below spares it; the caller then owns it. In the
        // refused cases the shapes read so far are freed there.
        list_unlink(shape);
    }
    free_shape_list(&list);
    return shape;
}

bool execute_quick_curve_data(const std::vector<uint8_t>& data)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    (void)write_quick_curve_data_token(nullptr, data);
    ShapeRecord* shape = read_new_shape(data);
    if (shape == nullptr)
        return false;
    // Looked up before the new shape joins the document, so the answer cannot be the new shape
    // itself.
    const FreehandContinuation from = find_freehand_continuation(document);
    // The list is circular, so inserting after the head's previous entry puts the shape at the
    // end.
    list_insert_after(document->floaters.previous, shape);
    compute_shape_bounds(shape);
    // The token was written above, so what the finishing steps would record is held back. The
    // earlier state is restored afterwards instead of simply switching recording on, which keeps
    // an outer suppression in force.
    const uint8_t recording = suppress_recording();
    (void)finish_freehand_shape(shape, from, kQuickCurveTool);
    // The stroke's control_point_scan follows in the script and replays by itself.
    (void)sync_layer_selection_from_points();
    set_recording_suppressed(recording);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    return true;
}

void execute_quick_curve_close()
{
    close_selection();
}

// Must be a compile-time constant, because bare_handler takes it as a template argument.
constexpr BareCommand kQuickCurveCloseCommand{"quick_curve_close", kTokenQuickCurveClose, kQuickCurveFlags,
                                              "quick_curve_close\n", execute_quick_curve_close};

} // namespace

void record_quick_curve_data(const ShapeRecord* shape)
{
    if (shape == nullptr)
        return;
    const size_t size = shape_list_data_size(shape, 1);
    // The size is checked first, so the narrowing to 32 bits happens only within the limit. An odd
    // or too large size ends like short memory: a message, and nothing recorded.
    if (!size_fits(int64_t(size)) || !tile_cache_make_room(int32_t(size))) {
        (void)alert_message(kNoMemoryMessage);
        return;
    }
    std::vector<uint8_t> data(size, 0);
    (void)write_shape_list_data(data.data(), shape, 1);
    (void)write_quick_curve_data_token(nullptr, data);
}

void record_quick_curve_close()
{
    record_token(kTokenQuickCurveClose);
}

uint8_t quick_curve_data_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    std::vector<uint8_t> data;
    // Printing, executing and describing each read the payload from the session anew, and a failed
    // read answers false before anything is printed or changed.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("quick_curve_data", quick_curve_data_command);
        register_script_token(kTokenQuickCurveData, quick_curve_data_command, kQuickCurveFlags);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && parse_quick_curve_data(session, context.text);
    case kScriptOpPrintText:
        return read_quick_curve_data(session, *header, &data) && print_quick_curve_data(data);
    case kScriptOpExecute:
        return read_quick_curve_data(session, *header, &data) && execute_quick_curve_data(data);
    case kScriptOpDescribe:
        return read_quick_curve_data(session, *header, &data);
    }
    return 1;
}

uint8_t quick_curve_close_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag)
{
    return bare_handler<kQuickCurveCloseCommand>(op, session, header, context, keyword_flag);
}
