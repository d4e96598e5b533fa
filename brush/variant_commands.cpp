// brush/variant_commands.cpp: the script commands "variant",
// "variant_body" and "restore_current_variant".
#include "brush/variant_selection.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "brush/brush_library.h"
#include "brush/build_state.h"
#include "brush/engine_table.h"
#include "brush/method_categories.h"
#include "brush/old_variant.h"
#include "brush/selection_services.h"
#include "brush/size_params.h"
#include "brush/variant_record.h"
#include "brush/variant_selection_internal.h"
#include "materials/library_dialog.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_source.h"
#include "platform/okt_types.h"
#include "raster/tile_store.h"
#include "script/hex_data_lines.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/frontview_services.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/counted_string.h"
#include "toolkit/fixed_math.h"
#include "toolkit/qz_file.h"

namespace {

constexpr uint16_t kVariantFlags = kTokenFlagHeaderLike | kTokenNamesItem;
constexpr uint16_t kVariantBodyFlags = kTokenFlagHeaderLike;
constexpr uint16_t kRestoreVariantFlags = kTokenFlagHeaderLike;
// Indexed in step with VariantNames::name(), so the order must stay library, category, variant.
constexpr int16_t kNameLabels[] = {36, 37, 38}; // library, category, variant
// Largest "size" the text form of "variant_body" accepts.
constexpr int32_t kBodySizeLimit = 1000000;
// Most bytes handed to the sink in one call: a body of 70000 bytes goes out as 32000, 32000 and
// 6000.
constexpr int32_t kBodyChunk = 32000;
constexpr int16_t kBodyNoMemoryMessage = 11;
// A dialog kind for library_item_name_dialog; that it equals the alert number above has no
// meaning.
constexpr int16_t kMissingLibraryKind = 11;
constexpr int16_t kMissingVariantKind = 12;
constexpr uint32_t kOldVariantResourceType = 0x51575647; // 'QWVG'
// Where the variants of scripts older than version 7 may live, tried in
// this order before the library the script names; the last is string 65
// of the file-name list.
constexpr const char* kOldScriptLibraries[] = {"Ver 6", "Ver 5", "Ver 4"};
constexpr int16_t kOldLibraryName = 65;
// Compared with "less than", so a version 7 script already skips the old libraries.
constexpr int16_t kOldScriptVersion = 7;
// Looked up only while a collaboration is active, in place of asking the user.
constexpr const char* kNetworkLibrary = "Network";

// The three names of a token, each with the session position of its
// stored bytes and their size.
struct VariantNames {
    CountedString library{}, category{}, variant{};
    // Filled by read_names alone; names that come from parse_names leave both arrays at zero.
    int32_t at[3] = {}, size[3] = {};

    // Gives the loops one index for the three names; the pointer leads into this object, so writes
    // through it change the name itself.
    uint8_t* name(int i) { return i == 0 ? library : i == 1 ? category : variant; }
};

// Reads the three padded strings; each must lie within `reader`'s bytes.
bool read_names(ScriptPayloadReader& reader, int32_t base, VariantNames& names)
{
    int32_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        // The stored size is measured as what the reader consumed, so padding is counted. With
        // stored sizes 6 and 8, the three positions are base, base + 6 and base + 14.
        const std::size_t before = reader.remaining();
        if (!reader.counted_string(names.name(i), sizeof(CountedString)))
            return false;
        names.at[i] = base + offset;
        names.size[i] = int32_t(before - reader.remaining());
        offset += names.size[i];
    }
    return true;
}

// Passes session positions, not text, so the names must have come from read_names.
void describe_names(const VariantNames& names)
{
    for (int i = 0; i < 3; ++i)
        describe_param_bytes(kNameLabels[i], names.at[i], names.size[i]);
}

bool parse_names(const char** cursor, VariantNames& names)
{
    for (int i = 0; i < 3; ++i)
        if (!script_parse_string(cursor, names.name(i)))
            return false;
    return true;
}

// The names are counted strings without a terminator, hence the "%.*s" with the length byte. Three
// names of at most 255 characters, the keyword and the tail stay below the 1024 bytes of the line.
// The tail brings its own leading space.
bool print_names_line(const char* keyword, VariantNames& names, const char* tail)
{
    char line[1024];
    std::snprintf(line, sizeof line, "%s \"%.*s\" \"%.*s\" \"%.*s\"%s\n", keyword, int(names.library[0]),
                  reinterpret_cast<char*>(names.library + 1), int(names.category[0]),
                  reinterpret_cast<char*>(names.category + 1), int(names.variant[0]),
                  reinterpret_cast<char*>(names.variant + 1), tail);
    return print_text(line);
}

// Only raises the flag in the shared playback state; callers still have to return false
// themselves.
void stop_playback()
{
    playback_state().abort = 1;
}

void slashes_to_dashes(uint8_t* name)
{
    // Byte 0 is the length, so characters run from 1 up to and including it. The counter is an int
    // because a byte could not pass 255 and the loop would not end on a name of full length.
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] == '/')
            name[i] = '-';
}

bool library_holds(const uint8_t* library, const VariantNames& names)
{
    return variant_file_exists(library, names.category, names.variant);
}

// The library an old script's variant comes from: the first of the old
// libraries that holds it; false when none does.
bool find_old_script_library(const VariantNames& names, uint8_t* library)
{
    // Candidates are tried in a local copy, so `library` is written only on success and the
    // caller's name survives a failed search.
    CountedString candidate{};
    for (const char* name : kOldScriptLibraries) {
        cstr_to_pstr(name, candidate);
        if (library_holds(candidate, names)) {
            pstr_copy(library, candidate);
            return true;
        }
    }
    OktGetIndString(candidate, kFileNamesList, kOldLibraryName);
    // An empty list string is no library name and ends the search without a lookup.
    if (candidate[0] == 0 || !library_holds(candidate, names))
        return false;
    pstr_copy(library, candidate);
    return true;
}

// Scales the brush by the playback's scale when the script maps onto a
// selection.
void scale_brush_for(const ScriptPlayer* player)
{
    if (player == nullptr || player->map_to_selection == 0)
        return;
    // The size is held as a logarithm, so adding the logarithm of the scale multiplies the radius:
    // a scale of 2 doubles it, a scale of 1 adds 0.
    set_size_log(brush_fixed_parameters.radius_ln + fixed_log(player->mapping.scaleX));
    (void)brush_build_if_stale();
}

// Steps 2 to 7 of the command, with the names read.
bool execute_variant(VariantNames& names, const ScriptPlayer* player)
{
    CountedString lib{};
    // The normalized name goes to a separate buffer; names.library keeps the script's own
    // spelling, which the missing-library dialog shows.
    normalize_library_name(names.library, lib);
    // Both names are changed in place before the first lookup, so "Dry/Wet" is searched for,
    // selected and reported as "Dry-Wet".
    slashes_to_dashes(names.category);
    slashes_to_dashes(names.variant);

    bool select = true;
    const bool old_script = player != nullptr && player->script_version < kOldScriptVersion;
    // For an old script the search replaces lib when it finds the variant, and the second test is
    // then skipped. Otherwise lib is still the normalized library, which must hold the variant
    // itself.
    if (!(old_script && find_old_script_library(names, lib)) && !library_holds(lib, names)) {
        CountedString network{};
        cstr_to_pstr(kNetworkLibrary, network);
        if (collaboration_active()) {
            // No dialog appears during a collaboration. If the network library lacks the variant
            // too, lib stays as it was and the selection below is still tried; its failure stops
            // the playback.
            if (library_holds(network, names))
                pstr_copy(lib, network);
        } else {
            // When the library is the current one, the variant is what is missing and the dialog
            // names it as "category/variant"; otherwise it names the library.
            const bool current = pstr_equal(lib, current_library_name);
            CountedString text{};
            if (current) {
                pstr_copy(text, names.category);
                pstr_append(text, reinterpret_cast<const uint8_t*>("\x01/"));
                pstr_append(text, names.variant);
            } else {
                pstr_copy(text, names.library);
            }
            if (!library_item_name_dialog(current ? kMissingVariantKind : kMissingLibraryKind, text, 0)) {
                stop_playback();
                return false;
            }
            // The user chose to go on, so the brush stays as it is: nothing is selected, and the
            // scaling is skipped too, since repeating it would multiply the size again.
            select = false;
        }
    }
    if (select) {
        if (!select_variant_by_name(lib, names.category, names.variant, true)) {
            stop_playback();
            return false;
        }
        scale_brush_for(player);
    }
    // Done even when the selection was skipped, and after it otherwise, so that the type is that
    // of the variant now current.
    set_clone_type(current_variant.clone_type, 1);
    // Either a cloning method or a nonzero clone_sample needs a source document; without one the
    // script stops here.
    if ((current_brush_method() == kMethodCategoryCloning || current_variant.clone_sample != 0) &&
        clone_source_document() == nullptr) {
        (void)stop_alert(kCloneSourceMissingAlert);
        stop_playback();
        return false;
    }
    return true;
}

// ---- "variant_body"

bool put_body_token(Session* session, VariantNames& names, const std::vector<uint8_t>& data)
{
    const int32_t strings = variant_strings_size(names.library, names.category, names.variant);
    ScriptTokenSink sink(session);
    // The length includes the token header, which read_variant_body subtracts again. The 10 covers
    // that header and the strings-size word: strings of 40 bytes and a body of 1000 give 1050.
    bool ok = sink.header(kVariantBodyToken, 0, 10 + strings + int32_t(data.size())) &&
              sink.word(int16_t(strings)) && sink.counted(names.library) && sink.counted(names.category) &&
              sink.counted(names.variant);
    // An empty body skips the loop, and the first failed put ends it.
    for (std::size_t at = 0; ok && at < data.size(); at += kBodyChunk)
        ok = sink.put(data.data() + at, int32_t(std::min<std::size_t>(kBodyChunk, data.size() - at)),
                      kItemBytes);
    return ok;
}

bool parse_variant_body(Session* session, const char** cursor)
{
    VariantNames names;
    int32_t size = 0;
    // The whole first line must be consumed here, because the hex data lines are read from the
    // lines after it.
    if (!parse_names(cursor, names) || !script_parse_long(cursor, "size", &size, 0, kBodySizeLimit) ||
        !script_parse_end_of_line(cursor))
        return false;
    std::vector<uint8_t> data;
    // Room is requested before the buffer is allocated, so a shortage ends in a message and a
    // failed parse.
    if (!tile_cache_make_room(size)) {
        (void)alert_message(kBodyNoMemoryMessage);
        return false;
    }
    data.resize(std::size_t(size));
    if (!parse_hex_data_lines(data))
        return false;
    // The token holds the mapped name; print_variant_body applies the opposite mapping when it
    // writes text.
    map_library_name_from_old(names.library);
    return put_body_token(session, names, data);
}

// The token's payload: the names and the record's bytes. False for a
// strings size past the token or strings that leave their part.
struct VariantBody {
    VariantNames names;
    std::vector<uint8_t> payload;
    // Where the record starts in payload: 2 plus the strings size, so 42 for strings of 40 bytes.
    std::size_t data_at = 0;
};

bool read_variant_body(Session* session, const ScriptToken& header, VariantBody& body)
{
    const int32_t size = header.length - kScriptTokenHeaderSize;
    // Fewer than 2 bytes cannot hold the strings size. Both failures still skip the payload, which
    // moves the session past this token, but only the lack of memory shows a message.
    if (size < 2 || !tile_cache_make_room(size)) {
        (void)session_skip_payload(session, header);
        if (size >= 2)
            (void)alert_message(kBodyNoMemoryMessage);
        return false;
    }
    // Taken before the payload is read, as the read moves the session and describe_names needs
    // positions counted from here.
    const int32_t position = session_tell(session);
    body.payload.resize(std::size_t(size));
    if (session_get_payload(session, header, body.payload.data()) != kSessionReadDone)
        return false;
    ScriptPayloadReader head(body.payload);
    int16_t strings = 0;
    // The size is stored unsigned but read into a signed word: 40000 arrives as -25536 and the
    // cast restores it. It may not exceed what follows the word itself.
    if (!head.item(kItemWords16, &strings, sizeof strings) || uint16_t(strings) > uint32_t(size - 2))
        return false;
    // The reader sees the strings part alone, so a name with a wrong length fails instead of
    // running into the record.
    ScriptPayloadReader reader(std::span<const uint8_t>(body.payload).subspan(2, uint16_t(strings)));
    body.data_at = 2 + uint16_t(strings);
    return read_names(reader, position + 2, body.names);
}

bool print_variant_body(VariantBody& body)
{
    map_library_name_to_old(body.names.library);
    // Printed as stored, without the byte-order conversion of the execute step, so that parsing
    // the text gives the same bytes back.
    const std::size_t size = body.payload.size() - body.data_at;
    char tail[40];
    std::snprintf(tail, sizeof tail, " size %ld", long(size));
    return print_names_line("variant_body", body.names, tail) &&
           print_hex_data_lines(std::span<const uint8_t>(body.payload).subspan(body.data_at));
}

bool execute_variant_body(VariantBody& body)
{
    // A view into payload, so the conversion below rewrites the body in place; it must come before
    // the record is decoded.
    const std::span<uint8_t> data = std::span<uint8_t>(body.payload).subspan(body.data_at);
    (void)convert_resource_byte_order(kToMachineOrder, resource_type_index(kOldVariantResourceType),
                                      int32_t(data.size()), data.data());
    (void)store_variant_body(body.names.library, body.names.category, body.names.variant, data);
    // A body that cannot be stored does not fail the command, and the script goes on.
    return true;
}

bool ensure_folder(const TQZString& path)
{
    QZRef<IQZFile> folder;
    new_file_object(folder.Address());
    if (folder.Get() == nullptr || folder->SetFullPath(path, true) != 0)
        return false;
    // A folder that is already there is enough; Create reports success as 0.
    return folder->Exists() || folder->Create() == 0;
}

} // namespace

bool store_variant_body(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                        std::span<const uint8_t> data)
{
    // An existing variant is kept and counts as success, without looking at the data.
    if (variant_file_exists(library, category, variant))
        return true;
    BrushVariant converted;
    TQZString1023 folder, path;
    // The folder is created last, once the record has converted and both paths are known, so a bad
    // record leaves no new folder behind.
    if (!variant_from_old_record(converted, data, variant) ||
        !category_folder_path(library, category, folder) ||
        !variant_file_path(library, category, variant, path) || !ensure_folder(folder))
        return false;
    return write_variant_file(converted, path);
}

uint8_t script_variant(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    VariantNames names;
    // Room for three counted strings of 256 bytes each, the length byte included.
    ScriptTokenPayload<3 * 256> payload;
    // Shared by print, execute and describe. The order matters: the payload has to be loaded
    // before names are taken from its reader, and whole() is asked once they have been.
    const auto read = [&] {
        return payload.read(session, *header) && read_names(payload.reader, payload.position, names) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("variant", script_variant);
        register_script_token(kVariantToken, script_variant, kVariantFlags);
        return 1;
    case kScriptOpParseText: {
        if (context.text == nullptr || !parse_names(context.text, names) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return put_variant_token(sink, names.library, names.category, names.variant);
    }
    case kScriptOpPrintText:
        return read() && print_names_line("variant", names, "");
    case kScriptOpExecute:
        return read() && execute_variant(names, context.player);
    case kScriptOpDescribe:
        if (!read())
            return 0;
        describe_names(names);
        return 1;
    }
    // Operations without a case above do nothing and count as success.
    return 1;
}

uint8_t script_variant_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    VariantBody body;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("variant_body", script_variant_body);
        register_script_token(kVariantBodyToken, script_variant_body, kVariantBodyFlags);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && parse_variant_body(session, context.text);
    case kScriptOpPrintText:
        return read_variant_body(session, *header, body) && print_variant_body(body);
    case kScriptOpExecute:
        // Stores the variant without selecting it; that takes a "variant" command.
        return read_variant_body(session, *header, body) && execute_variant_body(body);
    case kScriptOpDescribe:
        if (!read_variant_body(session, *header, body))
            return 0;
        describe_names(body.names);
        return 1;
    }
    return 1;
}

uint8_t script_restore_current_variant(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("restore_current_variant", script_restore_current_variant);
        register_script_token(kRestoreVariantToken, script_restore_current_variant, kRestoreVariantFlags);
        return 1;
    case kScriptOpParseText:
        // The token is written only when nothing else stands on the line.
        return context.text != nullptr && script_parse_end_of_line(context.text) &&
               session_put_token(session, kRestoreVariantToken);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("restore_current_variant\n");
    case kScriptOpExecute:
        // The token's payload is not used, but it is skipped so that the session stands behind the
        // token before the variant is loaded.
        if (!session_skip_payload(session, *header))
            return 0;
        load_selected_variant();
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}
