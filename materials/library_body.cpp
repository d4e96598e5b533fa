// materials/library_body.cpp: the body token shared by every library kind,
// its text form, and the rule that embeds an item for collaborators.
#include "materials/library_body.h"

#include <algorithm>
#include <cstdio>

#include "materials/collaboration_services.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_text.h"
#include "raster/tile_store.h"
#include "script/hex_data_lines.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"

namespace {

// Moves a library item between a token in a script session, a text line with hex data, and a byte
// buffer handed to a kind's callback. Both token writers meet in put_body, and the print, execute
// and describe operations start from read_library_body_token, so the layout is built and taken
// apart in one place each. The LibraryBodyKind row supplies the token, keyword and callbacks that
// library_body_script_op dispatches on. The embedding rule sits on top: it queries the other
// sites, makes the body, may ask the user, and records through the same writer.
constexpr int32_t kEstimateLimitTicks = 20;
constexpr int32_t kEstimateOverhead = 200;
constexpr int16_t kSecondButton = 2;

// Counts each name with its length byte and its padding to even: a name of 4 characters takes 6
// bytes. Two names stay at or below 512 bytes, so the sum fits the 16-bit word that put_body
// writes.
int32_t padded_names_size(const uint8_t* library, const uint8_t* item)
{
    return int32_t(counted_string_stored_size(library[0]) + counted_string_stored_size(item[0]));
}

// The header carries the total length, so every size is worked out before the first byte goes out.
// With names of 6 and 4 bytes and a body of 7, the length is 8 + 2 + 10 + 7 + 1 = 28. The first
// failed write stops all later ones.
bool put_body(ScriptTokenSink& sink, int16_t token, const uint8_t* library, const uint8_t* item,
              std::span<const uint8_t> body, ScriptItemKind body_kind)
{
    const int32_t names = padded_names_size(library, item);
    const int32_t pad = int32_t(body.size() & 1);
    bool ok = sink.header(token, pad != 0 ? kLibraryBodyPadded : 0,
                          kScriptTokenHeaderSize + 2 + names + int32_t(body.size()) + pad) &&
              sink.word(int16_t(names)) && sink.counted(library) && sink.counted(item);
    // The span is advanced past each piece, so data() points at the next unwritten byte. A full
    // piece of 32,000 bytes is a multiple of 4, so a body of 32-bit words is not cut inside a
    // word.
    for (const int32_t piece : library_body_pieces(int32_t(body.size()))) {
        if (!ok)
            break;
        ok = sink.put(body.data(), piece, body_kind);
        body = body.subspan(size_t(piece));
    }
    // The pad goes out as a plain byte whatever body_kind is, since it is not part of the body.
    const uint8_t zero = 0;
    return ok && (pad == 0 || sink.put(&zero, 1, kItemBytes));
}

void describe_body(const LibraryBodyKind& kind, const LibraryBody& body)
{
    describe_param_bytes(kind.library_label, body.name_at[0], body.name_size[0]);
    describe_param_bytes(kind.item_label, body.name_at[1], body.name_size[1]);
}

// Each byte is widened before its shift, so a high top byte cannot run into a sign bit, and the
// pointer needs no alignment.
uint32_t load_be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

// A size of 70,000 gives 32,000, 32,000 and 6,000; zero or a negative size gives an empty list.
std::vector<int32_t> library_body_pieces(int32_t size)
{
    std::vector<int32_t> pieces;
    for (int32_t left = std::max<int32_t>(size, 0); left > 0; left -= kLibraryBodyPiece)
        pieces.push_back(std::min(left, kLibraryBodyPiece));
    return pieces;
}

bool put_library_body_token(Session* session, int16_t token, const uint8_t* library, const uint8_t* item,
                            std::span<const uint8_t> body, ScriptItemKind body_kind)
{
    // A null session must be refused here, because a sink made with null writes to every recording
    // session, as record_library_body_token does. The size is tested before put_body narrows it to
    // 32 bits.
    if (session == nullptr || body.size() > size_t(kLibraryBodySizeLimit))
        return false;
    ScriptTokenSink sink(session);
    return put_body(sink, token, library, item, body, body_kind);
}

void record_library_body_token(int16_t token, const uint8_t* library, const uint8_t* item,
                               std::span<const uint8_t> body, ScriptItemKind body_kind)
{
    // An oversized body is dropped without a word to the caller, so callers that need to know must
    // test the size first, as embed_library_item does.
    if (body.size() > size_t(kLibraryBodySizeLimit))
        return;
    ScriptTokenSink sink(nullptr);
    (void)put_body(sink, token, library, item, body, body_kind);
}

bool read_library_body_token(Session* session, const ScriptToken& header, LibraryBody& body)
{
    const int32_t size = header.length - kScriptTokenHeaderSize;
    // The largest payload is the names length, two names of 256 bytes and a full body: 2 + 512 +
    // 1,000,000. The pad needs no extra room, because the limit is even and a body of exactly that
    // size has none. A refused payload is skipped.
    if (size < 2 || size > 2 + 2 * 256 + kLibraryBodySizeLimit) {
        (void)session_skip_payload(session, header);
        return false;
    }
    if (!tile_cache_make_room(size)) {
        (void)session_skip_payload(session, header);
        (void)alert_message(kLibraryBodyNoMemoryMessage);
        return false;
    }
    // The position must be taken before the payload is read; the name positions handed to describe
    // are counted from it.
    const int32_t position = session_tell(session);
    body.payload.assign(size_t(size), 0);
    if (session_get_payload(session, header, body.payload.data()) != kSessionReadDone) {
        (void)alert_message(kLibraryBodyNoMemoryMessage);
        return false;
    }
    // The names may fill the payload after their length word but not pass its end; this keeps the
    // subspan below in bounds.
    const uint16_t names = uint16_t(body.payload[0] << 8 | body.payload[1]);
    if (names > uint32_t(size - 2))
        return false;
    ScriptPayloadReader reader(std::span<const uint8_t>(body.payload).subspan(2, names));
    // The stored size of each name, padding included, is the drop in the reader's remaining count.
    // With 10 bytes of names and 4 left after the library, the sizes are 6 and 4, and the names
    // lie at position + 2 and position + 8. The two names must use up the names area exactly.
    const std::size_t whole = reader.remaining();
    if (!reader.counted_string(body.library, sizeof body.library))
        return false;
    const std::size_t after_library = reader.remaining();
    if (!reader.counted_string(body.item, sizeof body.item) || reader.remaining() != 0)
        return false;
    body.name_at[0] = position + 2;
    body.name_size[0] = int32_t(whole - after_library);
    body.name_at[1] = body.name_at[0] + body.name_size[0];
    body.name_size[1] = int32_t(after_library);
    body.body_at = 2 + std::size_t(names);
    // A padded token must have at least one byte after its names. Dropping the last one gives the
    // body its odd size again, since body() runs to the end of the payload.
    if ((header.aux & kLibraryBodyPadded) != 0) {
        if (body.payload.size() == body.body_at)
            return false;
        body.payload.pop_back();
    }
    return true;
}

bool parse_library_body_text(const LibraryBodyKind& kind, Session* session, const char** cursor)
{
    uint8_t library[256] = {}, item[256] = {};
    int32_t size = 0;
    // The whole line is checked before any data line is read, and the bounds on size also bound
    // the buffer allocated below.
    if (!script_parse_string(cursor, library) || !script_parse_string(cursor, item) ||
        !script_parse_long(cursor, "size", &size, 0, kLibraryBodySizeLimit) ||
        !script_parse_end_of_line(cursor))
        return false;
    if (!tile_cache_make_room(size)) {
        (void)alert_message(kLibraryBodyNoMemoryMessage);
        return false;
    }
    std::vector<uint8_t> data(size_t(size), 0);
    if (!parse_hex_data_lines(data))
        return false;
    // The name is converted in place before the token is written. The hex data is already in
    // stored big-endian form, so it goes out as plain bytes.
    if (kind.recorded_name != nullptr)
        kind.recorded_name(library);
    return put_library_body_token(session, kind.token, library, item, data, kItemBytes);
}

bool print_library_body_text(const LibraryBodyKind& kind, LibraryBody& body)
{
    const std::span<uint8_t> data = body.body();
    // Room for two names of up to 255 characters with the keyword, quotes and size. Counted
    // strings have no terminator, so each is printed with its length byte as the precision.
    char line[16 + 2 * 256 + 64];
    std::snprintf(line, sizeof line, "%s \"%.*s\" \"%.*s\" size %ld\n", kind.keyword, int(body.library[0]),
                  reinterpret_cast<const char*>(body.library + 1), int(body.item[0]),
                  reinterpret_cast<const char*>(body.item + 1), long(data.size()));
    return print_text(line) && print_hex_data_lines(data);
}

// Print, execute and describe need a session and a header, and fail when the token does not read
// back. A kind without an execute callback succeeds once its token has been read.
uint8_t library_body_script_op(const LibraryBodyKind& kind, ScriptOp op, Session* session,
                               ScriptToken* header, ScriptContext context)
{
    LibraryBody body;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(kind.keyword, kind.handler);
        register_script_token(kind.token, kind.handler, kind.flags);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && parse_library_body_text(kind, session, context.text);
    case kScriptOpPrintText:
        return read_library_body_token(session, *header, body) && print_library_body_text(kind, body);
    case kScriptOpExecute:
        return read_library_body_token(session, *header, body) &&
               (kind.execute == nullptr || kind.execute(body.library, body.item, body.body()));
    case kScriptOpDescribe:
        if (!read_library_body_token(session, *header, body))
            return 0;
        describe_body(kind, body);
        return 1;
    }
    return 1;
}

// A stored word of 2^31 or more comes out negative, which library_body_size_matches then refuses.
void library_body_picture_size(std::span<const uint8_t> body, int32_t* height, int32_t* width)
{
    *height = body.size() >= 8 ? int32_t(load_be32(body.data())) : 0;
    *width = body.size() >= 8 ? int32_t(load_be32(body.data() + 4)) : 0;
}

bool library_body_size_matches(std::span<const uint8_t> body, int32_t head_words)
{
    // The sides are words 0 and 1, so a head has at least two words and the body must hold the
    // whole head.
    if (head_words < 2 || body.size() > size_t(kLibraryBodySizeLimit) || body.size() < size_t(head_words) * 4)
        return false;
    int32_t height = 0, width = 0;
    library_body_picture_size(body, &height, &width);
    // A side no body within the limit can hold is refused before the
    // product, which for sides near 2^31 would not fit in 64 bits.
    constexpr int32_t kLargestSide = kLibraryBodySizeLimit / 4;
    // With both sides at most 250,000, the product below stays under 2^38.
    if (height <= 0 || width <= 0 || height > kLargestSide || width > kLargestSide)
        return false;
    // A two-word head with sides 10 and 20 wants 8 + 800 = 808 bytes; one byte more or less is
    // refused.
    const int64_t want = int64_t(head_words) * 4 + int64_t(height) * int64_t(width) * 4;
    return want == int64_t(body.size());
}

LibraryEmbedResult embed_library_item(const LibraryEmbedKind& kind, const uint8_t* library,
                                      const uint8_t* item, bool previous_known)
{
    if (!send_query_resource(kind.query_kind, library, item, nullptr))
        return LibraryEmbedResult::NotNeeded;
    std::vector<uint8_t> body;
    if (kind.make_body == nullptr || !kind.make_body(item, body) ||
        body.size() > size_t(kLibraryBodySizeLimit))
        return LibraryEmbedResult::Failed;
    const int32_t ticks = net_transfer_ticks(int32_t(body.size()) + kEstimateOverhead);
    // An estimate of exactly 20 ticks asks nothing. Any button but the second goes on to record.
    if ((kind.estimate_always || previous_known) && ticks > kEstimateLimitTicks) {
        uint8_t text[256];
        OktNumToString(ticks, text);
        OktParamText(text, nullptr, nullptr, nullptr);
        if (note_alert(kind.note_alert) == kSecondButton)
            return LibraryEmbedResult::Cancelled;
    }
    record_library_body_token(kind.body_token, library, item, body, kind.body_kind);
    return LibraryEmbedResult::Recorded;
}
