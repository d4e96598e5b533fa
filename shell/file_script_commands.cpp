/*
 * Turns three script commands, two that make a document and one that saves it as EPS, between text
 * lines, stored tokens and actions. Each handler switches on the requested operation: parsing text
 * fills a field struct that is put through a sink, while printing, executing and describing first
 * read the same struct back from the session's payload. Put, read and describe have to agree on
 * the stored layout, parse and print on the wording. Executing also writes the run's shared
 * new-document settings or EPS options, which the two record functions read, so those must be
 * current before recording.
 */
#include "shell/file_script_commands.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "fileio/document_commands.h"
#include "fileio/eps_options.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"
#include "shell/window_title.h"
#include "toolkit/recorded_paths.h"

namespace {

// Bytes of the fields "new" and "new_3" share, stored, after the header.
constexpr int32_t kNewFieldsSize = 26;
// The 26 bytes are width 2, height 2, resolution 12, units 6 and paper 4. The double takes 12
// bytes once stored, not sizeof(double), as the offsets below show: resolution at 4, units at 16.
constexpr int32_t kNewLength = 8 + kNewFieldsSize;   // 34
constexpr int32_t kNew3FixedLength = kNewLength + 4; // 38, then the name
// Offsets of the fields within the payload.
constexpr int32_t kNewTokenAtWidth = 0, kNewTokenAtHeight = 2, kNewTokenAtResolution = 4,
                  kNewTokenAtUnits = 16, kNewTokenAtPaper = 22, kNewTokenAtMovie = 26, kNewTokenAtFrames = 28,
                  kNewTokenAtName = 30;
// A payload above this is no token of these commands.
constexpr int32_t kFileTokenPayloadMax = 8 + 256 + 8;

using FileTokenSink = ScriptTokenSink;

// Holds the fields of both commands. "new" stores neither movie nor frames, so after reading one
// these two keep their defaults until its handler fills them in.
struct NewTokenFields {
    int16_t width = 0, height = 0;
    double resolution = 0;
    int16_t units[3] = {};
    uint32_t paper = 0;
    int16_t movie = 0, frames = 1;
};

NewTokenFields new_token_fields_of(const NewDocumentSettings& settings)
{
    return NewTokenFields{
        settings.width,       settings.height,
        settings.resolution,  {settings.width_unit, settings.height_unit, settings.resolution_unit},
        settings.paper_color, int16_t(settings.movie),
        settings.frames};
}

void apply_new_token_fields(const NewTokenFields& fields, NewDocumentSettings& settings)
{
    settings.width = fields.width;
    settings.height = fields.height;
    settings.resolution = fields.resolution;
    settings.width_unit = fields.units[0];
    settings.height_unit = fields.units[1];
    settings.resolution_unit = fields.units[2];
    settings.paper_color = fields.paper;
    settings.movie = fields.movie != 0 ? 1 : 0;
    settings.frames = fields.frames;
}

// The header, then the fields of "new" (and with `name` those of "new_3").
bool put_new_document_token(FileTokenSink& sink, const NewTokenFields& fields, const uint8_t* name)
{
    // The header goes out first and carries the token's total length, so the stored size of the
    // name has to be known before anything is written. Without a name the length is the fixed 34.
    const int32_t length =
        name == nullptr ? kNewLength : kNew3FixedLength + int32_t(counted_string_stored_size(name[0]));
    bool ok = sink.header(name == nullptr ? kTokenNew : kTokenNew3, 0, length) && sink.word(fields.width) &&
              sink.word(fields.height) && sink.put(&fields.resolution, sizeof(double), kItemDouble) &&
              sink.put(fields.units, sizeof fields.units, kItemWords16) &&
              sink.put(&fields.paper, sizeof fields.paper, kItemLong32);
    if (name != nullptr)
        ok = ok && sink.word(fields.movie) && sink.word(fields.frames) && sink.counted(name);
    return ok;
}

using FileTokenPayload = ScriptTokenPayload<kFileTokenPayloadMax>;

// Takes the fields in the order put_new_document_token wrote them. `with_movie` must match the
// token's kind; the name of "new_3" comes next in the payload and is left for the caller to read.
bool read_new_token_fields(ScriptPayloadReader& reader, NewTokenFields& fields, bool with_movie)
{
    bool ok = reader.item(kItemWords16, &fields.width, 2) && reader.item(kItemWords16, &fields.height, 2) &&
              reader.item(kItemDouble, &fields.resolution, sizeof(double)) &&
              reader.item(kItemWords16, fields.units, sizeof fields.units) &&
              reader.item(kItemLong32, &fields.paper, sizeof fields.paper);
    if (with_movie)
        ok =
            ok && reader.item(kItemWords16, &fields.movie, 2) && reader.item(kItemWords16, &fields.frames, 2);
    return ok;
}

// Parsers that refuse a value outside its range instead of clamping it.
bool parse_token_short_within(const char** cursor, const char* name, int16_t* out, int16_t minimum,
                              int16_t maximum)
{
    int16_t value = 0;
    // The limits handed down are an empty range, 0 to -1; the real one is checked below. A parsed
    // 300 against a maximum of 255 ends in kParseBadNumber, and `out` keeps its old value.
    if (!script_parse_short(cursor, name, &value, 0, -1))
        return false;
    if (value < minimum || value > maximum) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    *out = value;
    return true;
}

bool parse_token_double_within(const char** cursor, const char* name, double* out, double minimum,
                               double maximum)
{
    double value = 0;
    if (!script_parse_double(cursor, name, &value, 0.0, -1.0))
        return false;
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused as
    // well.
    if (!(value >= minimum && value <= maximum)) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    *out = value;
    return true;
}

// The text of "new" after the keyword (and the name of "new_3"): with
// `movie_max` the ranges of "new_3" apply and movie and frames follow.
bool parse_new_token_fields(const char** cursor, NewTokenFields& fields, bool new_3)
{
    const int16_t size_min = new_3 ? 0 : 1;
    const int16_t resolution_unit_max = new_3 ? 32767 : 2;
    const int16_t unit_min = new_3 ? 0 : 1;
    const int16_t unit_max = new_3 ? 32767 : 7;
    const int16_t colour_max = new_3 ? 32767 : 255;
    int16_t red = 0, green = 0, blue = 0;
    bool ok = parse_token_short_within(cursor, "width", &fields.width, size_min, 32767) &&
              parse_token_short_within(cursor, "height", &fields.height, size_min, 32767) &&
              parse_token_double_within(cursor, "resolution", &fields.resolution, 1.0, 10000.0) &&
              parse_token_short_within(cursor, "width_unit", &fields.units[0], unit_min, unit_max) &&
              parse_token_short_within(cursor, "height_unit", &fields.units[1], unit_min, unit_max) &&
              parse_token_short_within(cursor, "resolution_unit", &fields.units[2], unit_min,
                                       resolution_unit_max) &&
              script_parse_keyword(cursor, "paper_color") &&
              parse_token_short_within(cursor, "red", &red, 0, colour_max) &&
              parse_token_short_within(cursor, "green", &green, 0, colour_max) &&
              parse_token_short_within(cursor, "blue", &blue, 0, colour_max);
    if (ok && new_3)
        ok = parse_token_short_within(cursor, "movie", &fields.movie, 0, 1) &&
             parse_token_short_within(cursor, "frames", &fields.frames, 0, 32767);
    // Packs red, green and blue from the high byte down: 255, 128, 0 becomes 0xFF8000. After a
    // failed parse this still runs on partly filled values, but the false result makes the callers
    // drop the fields.
    fields.paper =
        (uint32_t(uint16_t(red)) << 16) | (uint32_t(uint16_t(green)) << 8) | uint32_t(uint16_t(blue));
    return ok && script_parse_end_of_line(cursor);
}

// Writes the words in the order parse_new_token_fields expects, so that a printed line can be read
// back. The resolution keeps five decimals: 72.1234567 comes out as 72.12346, and finer digits are
// lost in the text form.
bool print_new_token_line(const NewTokenFields& fields, const uint8_t* name)
{
    char line[kTextLineMaxChars + 2 + 64];
    int at = 0;
    if (name != nullptr)
        at = std::snprintf(line, sizeof line, "new_3 \"%.*s\" ", int(name[0]),
                           reinterpret_cast<const char*>(name + 1));
    else
        at = std::snprintf(line, sizeof line, "new ");
    at += std::snprintf(
        line + at, sizeof line - size_t(at),
        "width %d height %d resolution %10.5f width_unit %d height_unit %d resolution_unit %d "
        "paper_color red %d green %d blue %d",
        fields.width, fields.height, fields.resolution, fields.units[0], fields.units[1], fields.units[2],
        int((fields.paper >> 16) & 0xFF), int((fields.paper >> 8) & 0xFF), int(fields.paper & 0xFF));
    if (name != nullptr)
        std::snprintf(line + at, sizeof line - size_t(at), " movie %d frames %d\n", fields.movie,
                      fields.frames);
    else
        std::snprintf(line + at, sizeof line - size_t(at), "\n");
    return print_text(line);
}

void describe_new_token_fields(int32_t position, bool new_3, int32_t name_size)
{
    describe_param_short_range(87, position + kNewTokenAtWidth, 1, 32767);
    describe_param_short_range(88, position + kNewTokenAtHeight, 1, 32767);
    describe_param_double(89, position + kNewTokenAtResolution, 1.0, 10000.0, 1.0, 3);
    // The units are three consecutive words, so choice 106 (i = 1) lies at offset 16 + 2 = 18.
    for (int i = 0; i < 3; ++i)
        describe_param_menu_choice(int16_t(105 + i), position + kNewTokenAtUnits + 2 * i, 0);
    describe_param_long(90, position + kNewTokenAtPaper);
    if (!new_3)
        return;
    describe_param_checkbox(91, position + kNewTokenAtMovie);
    describe_param_short_range(92, position + kNewTokenAtFrames, 0, 32767);
    describe_param_bytes(93, position + kNewTokenAtName, name_size);
}

// The front document's new title and menus after it was made or renamed.
void refresh_renamed_front_document()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    update_document_window_title(document->window, document);
    rebuild_image_menus();
}

void name_front_document_as(const uint8_t* name)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // Cleared first so that no tail of a longer earlier name stays behind the new one.
    std::memset(document->file_name, 0, sizeof document->file_name);
    std::memcpy(document->file_name, name, size_t(name[0]) + 1);
}

// Chooses by the movie setting. new_frame_stack always answers false after its alert, so with
// movie set no document is made and the caller neither names nor records one.
bool create_new_from_settings(const NewDocumentSettings& settings)
{
    const int16_t units[3] = {settings.width_unit, settings.height_unit, settings.resolution_unit};
    if (settings.movie != 0)
        return new_frame_stack(settings.frames, settings.width, settings.height, settings.resolution, units,
                               settings.paper_color);
    return new_untitled_document(settings.width, settings.height, settings.resolution, units,
                                 settings.paper_color, 0, false);
}

// Ties one handler to both the keyword, for text, and the id, for stored tokens. A `runtime` of 0
// leaves the token's runtime flags untouched, as for save_as_eps. The answer is 1 in each case,
// which the handlers pass straight on.
uint8_t register_file_token(const char* keyword, int16_t id, uint16_t flags, uint16_t runtime,
                            ScriptHandler self)
{
    register_script_keyword(keyword, self);
    register_script_token(id, self, flags);
    if (runtime != 0)
        set_script_token_flags(id, runtime);
    return 1;
}

// ---- "save_as_eps"

struct EpsTokenFields {
    uint8_t path[256] = {};
    int16_t type = 0, flags = 0, flags2 = 0, spot_type = 0;
};

bool put_save_as_eps_token(FileTokenSink& sink, const EpsTokenFields& fields)
{
    const int32_t length = 16 + int32_t(counted_string_stored_size(fields.path[0]));
    const int16_t words[4] = {fields.type, fields.flags, fields.flags2, fields.spot_type};
    return sink.header(kTokenSaveAsEps, 0, length) && sink.counted(fields.path) &&
           sink.put(words, sizeof words, kItemWords16);
}

bool read_save_as_eps_fields(ScriptPayloadReader& reader, EpsTokenFields& fields)
{
    int16_t words[4] = {};
    if (!reader.counted_string(fields.path, sizeof fields.path) ||
        !reader.item(kItemWords16, words, sizeof words))
        return false;
    fields.type = words[0];
    fields.flags = words[1];
    fields.flags2 = words[2];
    fields.spot_type = words[3];
    return true;
}

// Returns true on every way out, including no front document, a refused path or a failed save, so
// a replay is not reported as failing for these.
bool run_save_as_eps(const EpsTokenFields& fields)
{
    EpsOptions& options = eps_options();
    set_eps_option_word(options, fields.flags2);
    options.spot_type = fields.spot_type;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    // A recorded path is outside input: it may name a file inside the
    // program's folder only, never one elsewhere that a save would overwrite.
    OktFileSpec spec{};
    if (pstr_path_split_native(fields.path, program_folder.volume, program_folder.dirID, &spec) !=
        PathRefusal::kNone)
        return true;
    // save_document is handed the record and no path, so the folder, name and format have to be in
    // it before the call.
    document->file_volume = spec.volume;
    document->file_parent = spec.parID;
    std::memset(document->file_name, 0, sizeof document->file_name);
    std::memcpy(document->file_name, spec.name, size_t(spec.name[0]) + 1);
    document->save_format = fields.type;
    // Two bits of `flags` are used here: bit 1 becomes the save option, bit 0 the second argument
    // of save_document. With flags 3 both are set; with 2 only the save option is.
    document->save_option = uint8_t((fields.flags >> 1) & 1);
    if (front_document_window() != nullptr) {
        // The options come from the token, so the dialog is switched off for this one save and set
        // to 1 afterwards, whether it succeeded or not.
        options.show_dialog = 0;
        if (save_document(document, (fields.flags & 1) != 0, 0)) {
            update_document_window_title(document->window, document);
            rebuild_image_menus();
            document->changed = 0;
        }
        options.show_dialog = 1;
    }
    update_menus();
    return true;
}

} // namespace

// Writes the "new_3" form even when plain "new" made the document, because it passes a name. Size,
// paper and movie come from the shared settings, not from the document, so they must be those it
// was made with.
void record_new_document()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    FileTokenSink sink(nullptr);
    (void)put_new_document_token(sink, new_token_fields_of(new_document_settings()), document->file_name);
}

void record_save_as_eps(const char* path, int16_t type, int16_t flags)
{
    EpsTokenFields fields;
    const size_t length = std::strlen(path);
    if (length > 255)
        return; // a path that does not fit the token is not cut short
    fields.path[0] = uint8_t(length);
    std::memcpy(fields.path + 1, path, length);
    pstr_path_backslash_to_colon(fields.path);
    fields.type = type;
    fields.flags = flags;
    // Taken from the writer's options as they stand now; run_save_as_eps puts the same two values
    // back before it saves.
    fields.flags2 = eps_option_word(eps_options());
    fields.spot_type = eps_options().spot_type;
    FileTokenSink sink(nullptr);
    (void)put_save_as_eps_token(sink, fields);
}

// `header` is read only for printing, executing and describing; parsing uses the context's text,
// and registering neither. An answer of 0 reports that parsing, reading or writing failed, and
// operations not listed here answer 1.
uint8_t script_cmd_new(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    NewTokenFields fields;
    FileTokenPayload payload;
    switch (op) {
    case kScriptOpRegister:
        return register_file_token("new", kTokenNew, 1, 9, script_cmd_new);
    case kScriptOpParseText: {
        if (!parse_new_token_fields(context.text, fields, false))
            return 0;
        FileTokenSink sink(session);
        return put_new_document_token(sink, fields, nullptr);
    }
    case kScriptOpPrintText:
        return payload.read(session, *header) && read_new_token_fields(payload.reader, fields, false) &&
               payload.whole() && print_new_token_line(fields, nullptr);
    case kScriptOpExecute: {
        if (!payload.read(session, *header) || !read_new_token_fields(payload.reader, fields, false) ||
            !payload.whole())
            return 0;
        NewDocumentSettings& settings = new_document_settings();
        // The token says nothing about movies. Movie is forced to 0 because "new" makes a plain
        // document, and frames is copied from the settings so that applying the fields leaves that
        // setting alone.
        fields.movie = 0;
        fields.frames = settings.frames;
        apply_new_token_fields(fields, settings);
        const int16_t units[3] = {fields.units[0], fields.units[1], fields.units[2]};
        if (new_untitled_document(fields.width, fields.height, fields.resolution, units, fields.paper, 0,
                                  false)) {
            // Recorded before the renaming below, so the token carries the name the document had
            // until then; script_cmd_new_3 names first and so records the name from its own token.
            record_new_document();
            uint8_t name[256];
            OktGetIndString(name, kGeneralMessagesList, 6);
            name_front_document_as(name);
            refresh_renamed_front_document();
        }
        return 1;
    }
    case kScriptOpDescribe:
        if (!payload.read(session, *header) || !read_new_token_fields(payload.reader, fields, false) ||
            !payload.whole())
            return 0;
        describe_new_token_fields(payload.position, false, 0);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_new_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    NewTokenFields fields;
    FileTokenPayload payload;
    uint8_t name[256] = {};
    const auto read_all = [&] {
        return payload.read(session, *header) && read_new_token_fields(payload.reader, fields, true) &&
               payload.reader.counted_string(name, sizeof name) && payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_file_token("new_3", kTokenNew3, 1, 9, script_cmd_new_3);
    case kScriptOpParseText: {
        // In the text the name stands before the fields, the reverse of the payload, where it
        // closes the token.
        if (!script_parse_string(context.text, name) || !parse_new_token_fields(context.text, fields, true))
            return 0;
        FileTokenSink sink(session);
        return put_new_document_token(sink, fields, name);
    }
    case kScriptOpPrintText:
        return read_all() && print_new_token_line(fields, name);
    case kScriptOpExecute:
        if (!read_all())
            return 0;
        // Must come before creating and recording, as both read the shared settings. They stay
        // changed if creation fails.
        apply_new_token_fields(fields, new_document_settings());
        if (create_new_from_settings(new_document_settings())) {
            name_front_document_as(name);
            refresh_renamed_front_document();
            record_new_document();
        }
        return 1;
    case kScriptOpDescribe:
        if (!read_all())
            return 0;
        // The name fills what is left after the fixed part: 38 less the 8 header bytes is 30, so a
        // payload of 36 bytes gives a name of 6, its length byte included.
        describe_new_token_fields(payload.position, true,
                                  payload.size - (kNew3FixedLength - kScriptTokenHeaderSize));
        return 1;
    }
    return 1;
}

uint8_t script_cmd_save_as_eps(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    EpsTokenFields fields;
    FileTokenPayload payload;
    const auto read_all = [&] {
        return payload.read(session, *header) && read_save_as_eps_fields(payload.reader, fields) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_file_token("save_as_eps", kTokenSaveAsEps, 2, 0, script_cmd_save_as_eps);
    case kScriptOpParseText: {
        if (!script_parse_string(context.text, fields.path) ||
            !parse_token_short_within(context.text, "type", &fields.type, -32767, 32767) ||
            !parse_token_short_within(context.text, "flags", &fields.flags, -32767, 32767) ||
            !parse_token_short_within(context.text, "flags2", &fields.flags2, -32767, 32767) ||
            !parse_token_short_within(context.text, "spot_type", &fields.spot_type, -32767, 32767) ||
            !script_parse_end_of_line(context.text))
            return 0;
        FileTokenSink sink(session);
        return put_save_as_eps_token(sink, fields);
    }
    case kScriptOpPrintText: {
        if (!read_all())
            return 0;
        char line[kTextLineMaxChars + 2 + 128];
        std::snprintf(line, sizeof line, "save_as_eps \"%.*s\" type %d flags %d flags2 %d spot_type %d\n",
                      int(fields.path[0]), reinterpret_cast<const char*>(fields.path + 1), fields.type,
                      fields.flags, fields.flags2, fields.spot_type);
        return print_text(line);
    }
    case kScriptOpExecute:
        return read_all() && run_save_as_eps(fields);
    case kScriptOpDescribe: {
        if (!read_all())
            return 0;
        // `at` is the first byte behind the stored path, where the four words begin; they follow
        // at steps of two. The path's size varies, so these places cannot be constants like those
        // of "new".
        const int32_t at = payload.position + int32_t(counted_string_stored_size(fields.path[0]));
        describe_param_bytes(93, payload.position, at - payload.position);
        describe_param_short_range(94, at, -32767, 32767);
        describe_param_short_range(95, at + 2, -32767, 32767);
        describe_param_short_range(343, at + 4, -32767, 32767);
        describe_param_short_range(344, at + 6, -32767, 32767);
        return 1;
    }
    }
    return 1;
}
