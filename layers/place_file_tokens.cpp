// The script command place (token 179): the placement's options, its twelve
// transform values and the picture's path, recorded, printed in three lines,
// parsed back and replayed from the path.
#include <cstdio>
#include <cstring>

#include "fileio/document_commands.h"
#include "fileio/document_script_commands.h"
#include "fileio/file_routing.h"
#include "layers/floater_transform.h"
#include "layers/floater_transform_tokens.h"
#include "layers/place_file.h"
#include "platform/okt_files.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "toolkit/recorded_paths.h"

namespace {

// Moves a placement between script token, text and document, with PlaceFields as the common form.
// Recording and text parsing each fill one and share put_place_token; printing, executing and
// describing share read_place_fields, so a change to the payload must be made in both functions.
// The order of kTransformFields fixes the order of the values in the token and in the text.
// Executing opens the file at the recorded path and places it with the recorded transform, without
// the dialog.
constexpr uint16_t kPlaceRegistration = 0x0002;
constexpr int16_t kPlaceLabelPath = 93; // "File name"
// The payload before the path: two words and twelve 16.16 values.
constexpr int32_t kPlaceFixedPayload = kPlaceTokenFixedBytes - kScriptTokenHeaderSize;
// The path takes at most 256 bytes: a length byte and 255 characters, already even and so without
// a pad.
constexpr int32_t kPlacePayloadMax = kPlaceFixedPayload + 256;

// The three text lines, four values each.
constexpr const char* kPlaceLineWords[3] = {"place", "place2", "place3"};

struct PlaceFields {
    int16_t retain = 0;
    int16_t pyramid = 0;
    FloaterTransform transform{};
    uint8_t path[256] = {}; // counted, as stored
};

bool put_place_token(Session* session, const PlaceFields& fields)
{
    ScriptTokenSink sink(session);
    int32_t values[12];
    for (int i = 0; i < 12; ++i)
        values[i] = fields.transform.*kTransformFields[i].member;
    // The total length goes out before the contents and must agree with them: a path of 10
    // characters stores 12 bytes, which gives 60 + 12 = 72.
    return sink.header(kTokenPlace, 0, kPlaceTokenFixedBytes + place_path_bytes(fields.path[0])) &&
           sink.word(fields.retain) && sink.word(fields.pyramid) &&
           sink.put(values, sizeof values, kItemInt32) && sink.counted(fields.path);
}

// The fields of a whole token: the path's length byte and its pad fill the
// rest of the payload exactly, so the path never reaches past the token.
bool read_place_fields(Session* session, const ScriptToken& header, PlaceFields* fields,
                       int32_t* position = nullptr)
{
    ScriptTokenPayload<kPlacePayloadMax> payload;
    // The 2 is the smallest stored path, an empty one: its length byte and a pad.
    if (!payload.read(session, header) || payload.size < kPlaceFixedPayload + 2)
        return false;
    if (position != nullptr)
        *position = payload.position;
    int32_t values[12];
    if (!payload.reader.item(kItemWords16, &fields->retain, 2) ||
        !payload.reader.item(kItemWords16, &fields->pyramid, 2) ||
        !payload.reader.item(kItemInt32, values, sizeof values))
        return false;
    const int32_t n = payload.size - kPlaceFixedPayload;
    const uint8_t length = payload.bytes[kPlaceFixedPayload];
    // A field of 6 bytes fits a length of 4 or 5; a length byte of 200 there is refused, which
    // keeps the copy below inside the payload.
    if (place_path_bytes(length) != n)
        return false;
    std::memcpy(fields->path, payload.bytes + kPlaceFixedPayload, size_t(length) + 1);
    for (int i = 0; i < 12; ++i)
        fields->transform.*kTransformFields[i].member = values[i];
    return true;
}

bool parse_place(Session* session, const char** cursor)
{
    PlaceFields fields;
    if (!script_parse_string(cursor, fields.path) ||
        !script_parse_short(cursor, "retain_mask", &fields.retain, 0, 1) ||
        !script_parse_short(cursor, "pyramid", &fields.pyramid, 1, 0) ||
        !parse_transform_fields(cursor, &fields.transform, 0))
        return false;
    for (int line = 1; line < 3; ++line) {
        char text[256];
        const char* p = nullptr;
        if (!script_read_named_line(&p, text, kPlaceLineWords[line]) ||
            !parse_transform_fields(&p, &fields.transform, 4 * line))
            return false;
    }
    return put_place_token(session, fields);
}

void append_place_values(std::string& line, const FloaterTransform& transform, int index)
{
    for (int i = 4 * index; i < 4 * index + 4; ++i) {
        char value[64];
        // Five decimals keep neighbouring 16.16 values apart, since one unit is about 0.000015;
        // 0x18000 prints as 1.50000.
        std::snprintf(value, sizeof value, " %s %8.5f", kTransformFields[i].name,
                      double(transform.*kTransformFields[i].member) / 65536.0);
        line += value;
    }
    line += '\n';
}

bool print_place(const PlaceFields& fields)
{
    char head[320];
    // The path need not end in a zero, so its length byte bounds the %s. The longest head (255
    // path characters, 30 of fixed text, two numbers of 6) needs 298 bytes with the terminator.
    std::snprintf(head, sizeof head, "place \"%.*s\" retain_mask %d pyramid %d", int(fields.path[0]),
                  reinterpret_cast<const char*>(fields.path + 1), fields.retain, fields.pyramid);
    std::string line = head;
    append_place_values(line, fields.transform, 0);
    for (int index = 1; index < 3; ++index) {
        line += kPlaceLineWords[index];
        append_place_values(line, fields.transform, index);
    }
    return print_text(line.c_str());
}

// The file of a recorded path, confined as recorded file paths are, opened
// as a picture and placed; nothing when it cannot be found or opened.
void place_file_from_script(const PlaceFields& fields)
{
    // Without a document to place into, no file is even opened.
    if (front_document() == nullptr)
        return;
    int16_t volume = 0;
    int32_t folder = 0;
    recorded_path_folder(&volume, &folder);
    OktFileSpec spec{};
    if (pstr_path_split_native(fields.path, volume, folder, &spec) != PathRefusal::kNone)
        return;
    uint32_t type = 0;
    if (!get_file_type_checked(&spec, &type))
        return;
    // The picture is consumed by the call below even when nothing is placed, so it must not be
    // released or used after that.
    DocumentRecord* picture = open_document_file(&spec, false, false, false, false, true, false);
    if (picture == nullptr)
        return;
    (void)place_picture_into_document(fields.transform, picture, fields.retain != 0, fields.pyramid != 0,
                                      fields.path);
}

} // namespace

int32_t place_path_bytes(int32_t length)
{
    // The cast keeps the low byte, so length must be 0 to 255. 7 characters take 8 bytes, 8 take
    // 10.
    return int32_t(counted_string_stored_size(uint8_t(length)));
}

void record_place(const uint8_t* path, const FloaterTransform& transform, bool retain, bool pyramid)
{
    PlaceFields fields;
    fields.retain = retain ? 1 : 0;
    fields.pyramid = pyramid ? 1 : 0;
    fields.transform = transform;
    // The separators are changed in this copy, so the caller's string stays as it was. A null path
    // is recorded as an empty one.
    if (path != nullptr)
        std::memcpy(fields.path, path, size_t(path[0]) + 1);
    pstr_path_backslash_to_colon(fields.path);
    (void)put_place_token(nullptr, fields);
}

uint8_t script_cmd_place(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    PlaceFields fields;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("place", script_cmd_place);
        register_script_token(kTokenPlace, script_cmd_place, kPlaceRegistration);
        return 1;
    case kScriptOpParseText:
        return parse_place(session, context.text) ? 1 : 0;
    case kScriptOpPrintText:
        return read_place_fields(session, *header, &fields) && print_place(fields) ? 1 : 0;
    case kScriptOpExecute:
        if (!read_place_fields(session, *header, &fields))
            return 0;
        // The outcome is not reported: a missing or refused file still answers 1, and 0 means that
        // the token could not be read.
        place_file_from_script(fields);
        return 1;
    case kScriptOpDescribe: {
        int32_t position = 0;
        // position receives the start of the payload; the fixed part added to it leads to the
        // path's length byte, and the range described includes that byte and the pad.
        if (!read_place_fields(session, *header, &fields, &position))
            return 0;
        // The path, as the document commands show theirs.
        describe_param_bytes(kPlaceLabelPath, position + kPlaceFixedPayload,
                             place_path_bytes(fields.path[0]));
        return 1;
    }
    }
    return 1;
}
