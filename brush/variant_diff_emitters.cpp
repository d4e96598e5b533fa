// brush/variant_diff_emitters.cpp: the two ways the variant differences are
// written: into every recording session, or into one given session.
#include "brush/variant_diff.h"

#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"

namespace {

// The length counts the header too: 8 header bytes plus the word's 4 give 12.
constexpr int32_t kWord32TokenLength = kScriptTokenHeaderSize + 4;

void record_word32(Session*, int16_t token_id, int32_t word)
{
    const ScriptToken header{token_id, 0, kWord32TokenLength};
    // The header goes out first and announces 12 bytes, so exactly one 4-byte word has to follow
    // it.
    record_item(&header, sizeof header, kItemHeader);
    record_item(&word, sizeof word, kItemInt32);
}

void record_text(Session*, int16_t token_id, const uint8_t* text)
{
    record_pstring_token(token_id, text);
}

// A null session makes this a no-op, and the write's result is dropped because the table's
// emitters return nothing.
void put_param16(Session* session, int16_t id, int16_t value)
{
    if (session != nullptr)
        (void)session_put_ext16(session, id, value);
}

void put_param32(Session* session, int16_t id, int32_t value)
{
    if (session != nullptr)
        (void)session_put_param32(session, id, value);
}

void put_text(Session* session, int16_t token_id, const uint8_t* text)
{
    if (session != nullptr)
        (void)session_put_pstring_token(session, token_id, text);
}

void put_word32(Session* session, int16_t token_id, int32_t word)
{
    if (session == nullptr)
        return;
    const ScriptToken header{token_id, 0, kWord32TokenLength};
    // The word is written only once the header went in, so a refused header leaves no word without
    // one.
    if (session_put_bytes(session, &header, sizeof header, kItemHeader))
        (void)session_put_bytes(session, &word, sizeof word, kItemInt32);
}

} // namespace

const VariantDiffEmitters kRecordingDiffEmitters{
    [](Session*, int16_t id, int16_t value) { record_param16(id, value); },
    [](Session*, int16_t id, int32_t value) { record_param32(id, value); },
    &record_text,
    &record_word32,
};

// The initialisers are positional: param16, param32, text, word32. param32 and word32 share one
// signature, so swapping them would still compile but send the wrong kind of token.
const VariantDiffEmitters kSessionDiffEmitters{&put_param16, &put_param32, &put_text, &put_word32};
