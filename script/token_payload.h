// script/token_payload.h: a handler's tokens item by item, written into a
// session or into every open recording, and the payload of the token just
// read from a session, copied whole into the handler's own buffer with a
// reader over it (for payloads with a known largest size).
#pragma once
#include <cstdint>
#include <span>

#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"

// Writes items into `session`, or, with no session, records them. A failed
// write latches: every later one fails too.
class ScriptTokenSink {
  public:
    explicit ScriptTokenSink(Session* session) : session_(session) {}
    bool put(const void* data, int32_t n, ScriptItemKind kind)
    {
        if (session_ != nullptr)
            return ok_ = ok_ && session_put_bytes(session_, data, n, kind);
        record_item(data, n, kind);
        return true;
    }
    bool header(int16_t id, uint16_t aux, int32_t length)
    {
        const ScriptToken token{id, aux, length};
        return put(&token, sizeof token, kItemHeader);
    }
    bool word(int16_t value) { return put(&value, sizeof value, kItemWords16); }
    // A counted string and its pad byte, as one run of raw bytes.
    bool counted(const uint8_t* text)
    {
        uint8_t stored[258] = {};
        store_counted_string(text, stored);
        return put(stored, int32_t(counted_string_stored_size(text[0])), kItemBytes);
    }

  private:
    Session* session_;
    bool ok_ = true;
};

template <int32_t Capacity> struct ScriptTokenPayload {
    uint8_t bytes[Capacity];
    int32_t position = 0; // the session position where the payload starts
    int32_t size = 0;
    ScriptPayloadReader reader{std::span<const uint8_t>{}};

    // Reads the payload after `header`; a payload larger than the buffer is
    // skipped and refused.
    bool read(Session* session, const ScriptToken& header)
    {
        position = session_tell(session);
        size = header.length - kScriptTokenHeaderSize;
        if (size < 0 || size > Capacity) {
            (void)session_skip_payload(session, header);
            return false;
        }
        if (session_get_payload(session, header, bytes) != kSessionReadDone)
            return false;
        reader = ScriptPayloadReader(std::span<const uint8_t>(bytes, size_t(size)));
        return true;
    }
    // Every byte of the payload was read, and nothing failed.
    bool whole() const { return reader.ok() && reader.remaining() == 0; }
};

// The 16-bit values of a token of exactly `Count` of them; a token of any
// other length is skipped and refused.
template <int Count>
bool read_payload_words(Session* session, const ScriptToken& header, int16_t (&words)[Count])
{
    if (header.length != kScriptTokenHeaderSize + 2 * Count) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<2 * Count> payload;
    if (!payload.read(session, header))
        return false;
    for (int16_t& word : words)
        if (!payload.reader.item(kItemWords16, &word, sizeof word))
            return false;
    return payload.whole();
}

// The 16-bit values of a token in either of two forms, `Fewer` or `Count` of
// them (an older form and the current one): how many it held and the
// session position where they start. A token of any other length is
// skipped and refused.
template <int Fewer, int Count>
bool read_payload_words_either(Session* session, const ScriptToken& header, int16_t (&words)[Count],
                               int16_t* held, int32_t* position)
{
    static_assert(Fewer < Count);
    if (header.length != kScriptTokenHeaderSize + 2 * Fewer &&
        header.length != kScriptTokenHeaderSize + 2 * Count) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<2 * Count> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    *held = int16_t(payload.size / 2);
    for (int16_t i = 0; i < *held; ++i)
        if (!payload.reader.item(kItemWords16, &words[i], sizeof words[i]))
            return false;
    return payload.whole();
}
