// materials/gradation_library_tokens.cpp: "gradation" (token 107),
// "gradation_body" (166) and "capture_gradation" (120).
#include <cstdio>
#include <cstring>
#include <span>

#include "materials/gradation.h"
#include "materials/gradation_library.h"
#include "materials/library_body.h"
#include "materials/library_lookup.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"

namespace {

// Handles three script tokens through one entry point each, with the op choosing between
// registering, parsing text, printing, executing and describing. Parsing writes a record through a
// ScriptTokenSink, and the other ops read that record back under the same name lengths before
// acting. Playing a gradation hands the shared library lookup a set of callbacks, then makes the
// choice through the selector, so playback and a choice by hand share one route. The body token
// leaves its work to library_body_script_op and supplies only what is particular to gradations.
constexpr int16_t kGradLibraryLabel = 225, kGradItemLabel = 226, kGradCaptureLabel = 171;
constexpr int16_t kGradPlayedOpenAlert = 340, kGradPlayedMissingAlert = 341;
constexpr int32_t kGradNamesPayloadLimit = 2 * 258;

// The two padded names of a gradation record, with their places.
struct GradRecordNames {
    // Larger than the 63 and 31 characters accepted, because text parsing fills these buffers
    // before the lengths are checked.
    uint8_t library[256] = {};
    uint8_t gradation[256] = {};
    int32_t at[2] = {}, size[2] = {};
};

bool read_grad_names(Session* session, const ScriptToken& header, GradRecordNames* names)
{
    ScriptTokenPayload<kGradNamesPayloadLimit> payload;
    if (!payload.read(session, header))
        return false;
    // Sizes come from how far the reader moves, so they include the length byte and any padding.
    // With 20 bytes at the start and 8 left after the library name, size[0] is 12, the gradation
    // starts at position + 12 and size[1] is 8.
    const std::size_t whole = payload.reader.remaining();
    if (!payload.reader.counted_string(names->library, 64))
        return false;
    names->at[0] = payload.position;
    names->size[0] = int32_t(whole - payload.reader.remaining());
    if (!payload.reader.counted_string(names->gradation, 32))
        return false;
    names->at[1] = payload.position + names->size[0];
    names->size[1] = int32_t(whole - payload.reader.remaining()) - names->size[0];
    return payload.whole();
}

bool grad_lookup_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* item)
{
    // The null body selects test mode, so searching a library stores nothing in it.
    return load_gradation_from_library(library, volume, folder, item, nullptr, 0);
}

const uint8_t* grad_lookup_name()
{
    return gradation_library_state().name;
}

LibraryFolderRef grad_lookup_folder()
{
    return LibraryFolderRef{gradation_library_state().volume, gradation_library_state().folder};
}

bool grad_lookup_open(const uint8_t* library, int16_t volume, int32_t folder)
{
    // A failed open returns before the thumbnails and the selector are touched, leaving them on
    // the previous library.
    if (!open_gradation_library_file_alerting(library, volume, folder, kGradPlayedOpenAlert))
        return false;
    build_gradation_thumbnails();
    refresh_gradation_selector();
    return true;
}

bool play_gradation(const uint8_t* library, const uint8_t* gradation, const ScriptPlayer* player)
{
    uint8_t file_name[64];
    gradation_library_file_name(library, file_name);
    const LibraryLookupKind kind{kLibraryKindGradations, grad_lookup_holds, grad_lookup_name,
                                 grad_lookup_folder, grad_lookup_open};
    // Skip counts as success, so the token is passed over without a choice. Fail makes the token
    // itself fail. Only Select goes on to the selector, which by then must show the library the
    // lookup settled on.
    switch (find_library_for_playback(kind, file_name, gradation, player)) {
    case LibraryLookupResult::Skip:
        return true;
    case LibraryLookupResult::Fail:
        return false;
    case LibraryLookupResult::Select:
        break;
    }
    CGradSelector* selector = gradation_selector();
    if (selector == nullptr)
        return false;
    // A missing gradation doesn't fail the token: after the alert, cell 0 is selected instead, and
    // SyncSelection then announces and records that cell rather than the name the token carried.
    if (!selector->SelectCellByName(gradation)) {
        set_alert_param(1, gradation);
        set_alert_param(2, library);
        (void)alert_message(kGradPlayedMissingAlert);
        (void)selector->SetCurrentIndex(0);
    }
    // The selector's choice announces and records the gradation chosen.
    selector->SyncSelection();
    return true;
}

void grad_body_recorded_name(uint8_t* name)
{
    uint8_t canonical[64];
    gradation_library_canonical_name(name, canonical);
    // Copies the length byte and the characters only, so a canonical name of 9 characters moves 10
    // bytes and whatever follows in the caller's buffer stays.
    std::memcpy(name, canonical, size_t(canonical[0]) + 1);
}

bool grad_body_execute(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    const GradationLibraryState& state = gradation_library_state();
    // The library name comes from the token, but the volume and folder are those of the open
    // library, so the body is stored beside it.
    return load_gradation_from_library(library, state.volume, state.folder, item, body.data(), body.size());
}

const LibraryBodyKind kGradationBodyKind{kTokenGradationBody, "gradation_body",     kTokenFlagHeaderLike,
                                         kGradLibraryLabel,   kGradItemLabel,       grad_body_recorded_name,
                                         grad_body_execute,   script_gradation_body};

} // namespace

uint8_t script_gradation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    GradRecordNames names;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("gradation", script_gradation);
        register_script_token(kTokenGradation, script_gradation, kTokenFlagHeaderLike | kTokenNamesItem);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_string(context.text, names.library) ||
            !script_parse_string(context.text, names.gradation) || !script_parse_end_of_line(context.text))
            return 0;
        // Matches the capacities of 64 and 32 bytes, length byte included, that read_grad_names
        // allows; a longer name would make a record that can't be read back.
        if (names.library[0] > 63 || names.gradation[0] > kGradationNameLimit)
            return 0;
        uint8_t canonical[64];
        gradation_library_canonical_name(names.library, canonical);
        OktWinToMacText(names.gradation);
        ScriptTokenSink sink(session);
        // The header states the length before the names are written, so it must be computed from
        // the same strings the sink receives: the canonical library name and the converted
        // gradation name.
        const int32_t length = kScriptTokenHeaderSize + int32_t(counted_string_stored_size(canonical[0])) +
                               int32_t(counted_string_stored_size(names.gradation[0]));
        return sink.header(kTokenGradation, 0, length) && sink.counted(canonical) &&
               sink.counted(names.gradation);
    }
    case kScriptOpPrintText: {
        if (!read_grad_names(session, *header, &names))
            return 0;
        // Reverses the conversion made when parsing, which also touches the gradation name alone.
        OktMacToWinText(names.gradation);
        char line[600];
        // Counted strings have no terminator, hence the explicit precisions. Names of 63 and 31
        // characters give 110 bytes plus the terminator.
        std::snprintf(line, sizeof line, "gradation \"%.*s\" \"%.*s\"\n", int(names.library[0]),
                      reinterpret_cast<const char*>(names.library + 1), int(names.gradation[0]),
                      reinterpret_cast<const char*>(names.gradation + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_grad_names(session, *header, &names))
            return 0;
        return play_gradation(names.library, names.gradation, context.player) ? 1 : 0;
    case kScriptOpDescribe:
        if (!read_grad_names(session, *header, &names))
            return 0;
        // Describing passes on the place and size of each stored name, not the decoded text.
        describe_param_bytes(kGradLibraryLabel, names.at[0], names.size[0]);
        describe_param_bytes(kGradItemLabel, names.at[1], names.size[1]);
        return 1;
    }
    return 1;
}

uint8_t script_gradation_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return library_body_script_op(kGradationBodyKind, op, session, header, context);
}

uint8_t script_capture_gradation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    uint8_t name[256] = {};
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("capture_gradation", script_capture_gradation);
        register_script_token(kTokenCaptureGradation, script_capture_gradation,
                              kTokenNeedsPicture | kTokenNeedsSelection);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_string(context.text, name) || !script_parse_end_of_line(context.text))
            return 0;
        // Accepts 1 to 31 characters; an empty name is refused here and again on execution, since
        // a record needn't have come from text.
        if (name[0] == 0 || name[0] > kGradationNameLimit)
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenCaptureGradation, 0,
                           kScriptTokenHeaderSize + int32_t(counted_string_stored_size(name[0]))) &&
               sink.counted(name);
    }
    case kScriptOpPrintText:
    case kScriptOpExecute:
    case kScriptOpDescribe: {
        // These three ops share one read, so a malformed record fails before anything is printed,
        // described or captured.
        ScriptTokenPayload<258> payload;
        if (!payload.read(session, *header) ||
            !payload.reader.counted_string(name, kGradationNameLimit + 1) || !payload.whole())
            return 0;
        if (op == kScriptOpDescribe) {
            describe_param_bytes(kGradCaptureLabel, payload.position, payload.size);
            return 1;
        }
        if (op == kScriptOpPrintText) {
            char line[300];
            std::snprintf(line, sizeof line, "capture_gradation \"%.*s\"\n", int(name[0]),
                          reinterpret_cast<const char*>(name + 1));
            return print_text(line);
        }
        if (name[0] == 0)
            return 0;
        if (!capture_gradation(name))
            return 1; // nothing to capture from: the command does nothing, as by hand
        // Runs after the capture has stored its gradation: the thumbnail is made, the selector
        // refreshed, and only then can the new item be shown by name. capture_gradation may change
        // the name, so both the selector and the recorded token use the one it hands back.
        build_gradation_thumbnails();
        refresh_gradation_selector();
        show_gradation_in_selector(name);
        record_pstring_token(kTokenCaptureGradation, name);
        return 1;
    }
    }
    return 1;
}
