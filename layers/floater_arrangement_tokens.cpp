// The script commands of the arrangement: group and ungroup (93), to the
// front and back (94), forward and backward one (95), restore the mask from
// the paths (101) and trim (134). None carries a payload; the aux of the
// header says which of a pair ran.
#include <cstdio>

#include "layers/floater_arrangement.h"
#include "layers/floater_moves_internal.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

constexpr uint16_t kArrangementTokenFlags = 6;

// One token: its keyword for aux 1 and aux 0 (the second null for a token
// with one keyword), and what executing it runs.
struct ArrangementToken {
    int16_t id;
    // The index runs against the aux: entry 0 is the keyword for aux 1, entry 1 the one for aux 0.
    const char* keywords[2];
    // Receives the aux of the header; the runners of tokens with one keyword ignore it.
    void (*run)(uint16_t aux);
};

// Runs the same commands as the menu. They record token 93 themselves, so nothing is recorded
// here. Any aux other than 0 counts as grouping.
void run_group(uint16_t aux)
{
    if (aux != 0)
        group_floaters();
    else
        ungroup_floaters();
}

void run_front_back(uint16_t aux)
{
    if (aux != 0)
        move_floater_to_front();
    else
        move_floater_to_back();
}

void run_forward_backward(uint16_t aux)
{
    if (aux != 0)
        move_floater_forward_one();
    else
        move_floater_back_one();
}

// Unlike the group runner, this one calls the worker and records the token itself. The worker
// returns nothing, so the token is recorded whatever came of the rebuild. Without a document or a
// current floater, nothing runs and nothing is recorded.
void run_restore_frisket(uint16_t)
{
    DocumentRecord* document = front_document();
    if (document != nullptr && document->current_floater != nullptr) {
        restore_floater_frisket(document->current_floater);
        record_restore_frisket_token();
    }
}

void run_trim(uint16_t)
{
    trim_floater();
}

constexpr ArrangementToken kGroupToken{
    kTokenFloatingGroupItems, {"floating_group_items", "floating_ungroup_items"}, run_group};
constexpr ArrangementToken kFrontBackToken{
    kTokenFloatingFrontBack, {"floating_bring_to_front", "floating_send_to_back"}, run_front_back};
constexpr ArrangementToken kForwardBackToken{
    kTokenFloatingForwardBack, {"floating_forward_one", "floating_backward_one"}, run_forward_backward};
constexpr ArrangementToken kRestoreFrisketToken{
    kTokenFloatingRestoreFrisket, {"floating_restore_frisket", nullptr}, run_restore_frisket};
constexpr ArrangementToken kTrimToken{kTokenTrim, {"trim", nullptr}, run_trim};

// For token 93, aux 0 gives "floating_ungroup_items" and any other aux "floating_group_items". A
// trim token also has aux 0, but its second keyword is null, so the null test keeps it on "trim"
// and keeps a null pointer away from the print format.
const char* keyword_of(const ArrangementToken& token, uint16_t aux)
{
    return token.keywords[1] != nullptr && aux == 0 ? token.keywords[1] : token.keywords[0];
}

// The one body behind the five handlers below. `self` is the exported handler that called it: that
// function is what gets registered, since this one has a different signature and could not tell
// which token is meant.
uint8_t arrangement_handler(const ArrangementToken& token, ScriptHandler self, ScriptOp op, Session* session,
                            ScriptToken* header, ScriptContext context, int16_t flag)
{
    switch (op) {
    case kScriptOpRegister:
        if (token.keywords[1] != nullptr) {
            // Parsing turns its `flag` into the aux, so these numbers must agree with the order of
            // the keywords: 1 for entry 0 and 0 for entry 1.
            register_script_keyword_unique(token.keywords[0], self, 1);
            register_script_keyword_unique(token.keywords[1], self, 0);
        } else {
            register_script_keyword(token.keywords[0], self);
        }
        register_script_token(token.id, self, kArrangementTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The keyword must be alone on its line. This is tested before the header is written, so
        // trailing text leaves no token behind.
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // A token with one keyword is written with aux 0 whatever the flag holds.
        const uint16_t aux = token.keywords[1] != nullptr ? uint16_t(flag) : uint16_t(0);
        return sink.header(token.id, aux, kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText: {
        if (!floater_bare_token_whole(session, *header))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "%s\n", keyword_of(token, header->aux));
        return print_text(line);
    }
    case kScriptOpExecute:
        // A token that fails this check is refused before its command runs, so the picture stays
        // untouched.
        if (!floater_bare_token_whole(session, *header))
            return 0;
        token.run(header->aux);
        return 1;
    case kScriptOpDescribe:
        return floater_bare_token_whole(session, *header);
    }
    // Operations not listed are answered with 1 and have no effect.
    return 1;
}

} // namespace

// `aux` must follow the sense that run_group reads, 1 for group and 0 for ungroup, or playback
// would do the opposite. The two recorders below depend on their runners in the same way.
void record_group_token(int16_t aux)
{
    record_token_aux(kTokenFloatingGroupItems, uint16_t(aux));
}

void record_front_back_token(int16_t aux)
{
    record_token_aux(kTokenFloatingFrontBack, uint16_t(aux));
}

void record_forward_backward_token(int16_t aux)
{
    record_token_aux(kTokenFloatingForwardBack, uint16_t(aux));
}

void record_restore_frisket_token()
{
    record_token(kTokenFloatingRestoreFrisket);
}

void record_trim_token()
{
    record_token(kTokenTrim);
}

uint8_t script_cmd_floating_group_items(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag)
{
    return arrangement_handler(kGroupToken, script_cmd_floating_group_items, op, session, header, context,
                               flag);
}

// Serves both keywords of token 94, so "floating_send_to_back" comes here too; the aux tells them
// apart.
uint8_t script_cmd_floating_bring_to_front(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag)
{
    return arrangement_handler(kFrontBackToken, script_cmd_floating_bring_to_front, op, session, header,
                               context, flag);
}

// Serves "floating_backward_one" as well, told apart by the aux.
uint8_t script_cmd_floating_forward_one(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag)
{
    return arrangement_handler(kForwardBackToken, script_cmd_floating_forward_one, op, session, header,
                               context, flag);
}

uint8_t script_cmd_floating_restore_frisket(ScriptOp op, Session* session, ScriptToken* header,
                                            ScriptContext context, int16_t flag)
{
    return arrangement_handler(kRestoreFrisketToken, script_cmd_floating_restore_frisket, op, session, header,
                               context, flag);
}

uint8_t script_cmd_trim(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag)
{
    return arrangement_handler(kTrimToken, script_cmd_trim, op, session, header, context, flag);
}
