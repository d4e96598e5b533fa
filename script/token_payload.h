// script/token_payload.h: the payload of the token just read from a session,
// copied whole into the handler's own buffer, with a reader over it. For
// handlers whose payloads have a known largest size.
#pragma once
#include <cstdint>
#include <span>

#include "script/script_token.h"
#include "script/session.h"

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
