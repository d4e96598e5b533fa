// materials/library_lookup.cpp: the name forms of library names and the
// playback lookup shared by the portfolio, pattern and nozzle records.
#include "materials/library_lookup.h"

#include <algorithm>
#include <cstdio>

#include "fileio/file_extension.h"
#include "materials/library_dialog.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "toolkit/counted_string.h"

namespace {

// Makes the library that a played-back record names the current one, and reads, writes and
// describes the tokens that carry a library choice or an item scale. What differs between kinds is
// reached through function pointers in LibraryLookupKind and LibraryScaleSliderKind. A recorded
// name has to go through a playback name function before find_library_for_playback, which compares
// it with the current library's name. The lookup changes the current library only through
// kind.open, and sets the playback abort flag before it returns Fail.
constexpr int32_t kNameCapacity = 256;
constexpr int16_t kOldScriptVersion = 7;

// Replaces `name` by list 3/`to` when it is the same text as list 3/`from`
// (an empty entry matches nothing).
bool replace_alias(uint8_t* name, int16_t from, int16_t to)
{
    // The list entry is written over `name` in place, so `name` needs room for a full 256-byte
    // counted string even when its present text is short.
    uint8_t match[256];
    OktGetIndString(match, kLibraryNamesList, from);
    if (match[0] == 0 || !OktIdenticalString(name, match))
        return false;
    OktGetIndString(name, kLibraryNamesList, to);
    return true;
}

void set_library_extension(uint8_t* name, uint32_t file_type)
{
    (void)set_file_extension_for_type(name, file_type, true, kNameCapacity);
}

void stop_playback()
{
    playback_state().abort = 1;
}

bool same_folder(LibraryFolderRef a, LibraryFolderRef b)
{
    return a.volume == b.volume && a.folder_id == b.folder_id;
}

bool holds_in(const LibraryLookupKind& kind, const uint8_t* library, LibraryFolderRef folder,
              const uint8_t* item)
{
    return folder.volume != kMissingLibraryFolderVolume &&
           kind.holds(library, folder.volume, folder.folder_id, item);
}

// Makes `library` in `folder` the current library unless it is already.
bool switch_to(const LibraryLookupKind& kind, const uint8_t* library, LibraryFolderRef folder)
{
    // Name and folder both have to match, since two folders may hold libraries of one name.
    // Skipping the open also skips its selector refresh and recording.
    if (OktIdenticalString(library, kind.current_name()) && same_folder(folder, kind.current_folder()))
        return true;
    return kind.open(library, folder.volume, folder.folder_id);
}

// Step 1: the first legacy folder whose library holds the item; false
// when none does.
bool find_in_legacy_folders(const LibraryLookupKind& kind, const uint8_t* library, const uint8_t* item,
                            LibraryFolderRef* found)
{
    // Folders are tried by rising index, so the lower one wins when two hold the item; `*found` is
    // untouched on a miss.
    for (int i = 0; i < kLegacyLibraryFolders; ++i) {
        const LibraryFolderRef folder = legacy_library_folder(i);
        if (holds_in(kind, library, folder, item)) {
            *found = folder;
            return true;
        }
    }
    return false;
}

} // namespace

void library_name_for_recording(uint8_t* name)
{
    // Pairs run from entries 80 and 81 (k = 0) to 104 and 105 (k = 12). The first hit ends the
    // search, so a replaced name is not matched again.
    for (int k = 0; k < kLibraryAliasPairs; ++k) {
        const int16_t first = int16_t(kLibraryAliasFirst + 2 * k);
        if (replace_alias(name, int16_t(first + 1), first))
            return;
    }
}

void library_name_for_playback(uint8_t* name, uint32_t file_type)
{
    for (int k = 0; k < kLibraryAliasPairs; ++k) {
        const int16_t first = int16_t(kLibraryAliasFirst + 2 * k);
        // Leaves the loop, not the function: the extension is set whether or not a pair matched.
        if (replace_alias(name, first, int16_t(first + 1)))
            break;
    }
    set_library_extension(name, file_type);
}

void library_alias_for_recording(uint8_t* name, int16_t recorded, int16_t file)
{
    (void)replace_alias(name, file, recorded);
}

void library_alias_for_playback(uint8_t* name, int16_t recorded, int16_t file, uint32_t file_type)
{
    (void)replace_alias(name, recorded, file);
    set_library_extension(name, file_type);
}

LibraryLookupResult find_library_for_playback(const LibraryLookupKind& kind, const uint8_t* library,
                                              const uint8_t* item, const ScriptPlayer* player)
{
    const LibraryFolderRef current = kind.current_folder();
    const bool old_script = player != nullptr && player->script_version < kOldScriptVersion;
    LibraryFolderRef found{};
    // The three branches exclude one another. A miss in the legacy folders brings up no dialog
    // here; control goes on to the name check below with the current folder unchanged.
    if (old_script && any_legacy_library_folder()) {
        if (find_in_legacy_folders(kind, library, item, &found) && !switch_to(kind, library, found)) {
            stop_playback();
            return LibraryLookupResult::Fail;
        }
    } else if (LibraryFolderRef shared{}; collaboration_library_folder(&shared)) {
        // The current folder takes precedence: the shared one is tried only when the current one
        // lacks the item, and opened only when it holds it.
        if (!holds_in(kind, library, current, item) && holds_in(kind, library, shared, item) &&
            !switch_to(kind, library, shared)) {
            stop_playback();
            return LibraryLookupResult::Fail;
        }
    } else if (!holds_in(kind, library, current, item)) {
        // True from the dialog means go on without the item, so the current library stays as it
        // is; false aborts playback.
        if (!library_item_name_dialog(kind.kind, item, 0)) {
            stop_playback();
            return LibraryLookupResult::Fail;
        }
        return LibraryLookupResult::Skip;
    }
    // Covers an item held in the current folder by a library other than the open one. The folder
    // is read again because switch_to may have changed it.
    if (!OktIdenticalString(library, kind.current_name())) {
        const LibraryFolderRef now = kind.current_folder();
        if (!kind.open(library, now.volume, now.folder_id)) {
            stop_playback();
            return LibraryLookupResult::Fail;
        }
    }
    return LibraryLookupResult::Select;
}

bool read_library_choice(Session* session, const ScriptToken& header, LibraryChoiceForm* form)
{
    ScriptTokenPayload<2 * 256> payload;
    if (!payload.read(session, header))
        return false;
    form->position = payload.position;
    // The library has to be read first, as its length decides where the item starts. `form` may be
    // partly filled on false.
    if (!payload.reader.counted_string(form->library, sizeof form->library) ||
        !payload.reader.counted_string(form->item, sizeof form->item) || !payload.whole())
        return false;
    // Stored sizes count the length byte and the pad: 3 characters take 4 bytes, 4 take 6, and two
    // names of 255 fill the 512-byte payload exactly.
    form->library_size = int32_t(counted_string_stored_size(form->library[0]));
    form->item_size = int32_t(counted_string_stored_size(form->item[0]));
    return true;
}

bool put_library_choice(Session* session, int16_t token, const uint8_t* library, const uint8_t* item)
{
    ScriptTokenSink sink(session);
    const auto length = int32_t(kScriptTokenHeaderSize + counted_string_stored_size(library[0]) +
                                counted_string_stored_size(item[0]));
    return sink.header(token, 0, length) && sink.counted(library) && sink.counted(item);
}

void describe_library_choice(const LibraryChoiceForm& form, int16_t library_param, int16_t item_param)
{
    describe_param_bytes(library_param, form.position, form.library_size);
    describe_param_bytes(item_param, form.position + form.library_size, form.item_size);
}

namespace {

bool read_scale_slider_value(Session* session, const ScriptToken& header, int32_t* value)
{
    // A token of another length has its payload skipped, so that reading can go on at the next
    // token; `value` is untouched.
    if (header.length != kScriptParam32Length) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, value, 4, kItemInt32) == kSessionReadDone;
}

} // namespace

std::string library_scale_slider_line(const char* keyword, int32_t scale)
{
    char line[96];
    // Dividing by 65536 turns 16.16 into a real number: 0x18000 prints as 1.500.
    std::snprintf(line, sizeof line, "%s %.3f\n", keyword, double(scale) / 65536.0);
    return line;
}

uint8_t library_scale_slider_op(const LibraryScaleSliderKind& kind, ScriptOp op, Session* session,
                                ScriptToken* header, ScriptContext context)
{
    int32_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(kind.keyword, kind.handler);
        register_script_extended(kind.extended, kind.handler, 1);
        return 1;
    case kScriptOpParseText:
        return script_parse_slider(session, *context.text, kind.extended, kLibraryScaleSliderDisplay);
    case kScriptOpPrintText:
        return read_scale_slider_value(session, *header, &value) &&
               print_text(library_scale_slider_line(kind.keyword, value).c_str());
    case kScriptOpExecute: {
        if (!read_scale_slider_value(session, *header, &value))
            return 0;
        const ScriptPlayer* player = context.player;
        // Mapping comes before the clamp so that the result stays in range: 2.0 under a scaleX of
        // 3.0 gives 6.0, and 4.0 (0x40000) is applied.
        if (player != nullptr && player->map_to_selection)
            value = OktFixMul(value, player->mapping.scaleX);
        kind.apply(std::clamp(value, kLibraryScaleSliderMinimum, kLibraryScaleSliderMaximum));
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the read, which moves the session past the value.
        const int32_t position = session_tell(session);
        if (!read_scale_slider_value(session, *header, &value))
            return 0;
        describe_param_slider(kind.scale_label, position, kLibraryScaleSliderMinimum,
                              kLibraryScaleSliderMaximum, kLibraryScaleSliderStep,
                              kLibraryScaleSliderDisplay);
        return 1;
    }
    }
    return 1;
}
