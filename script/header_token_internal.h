// script/header_token_internal.h: what the header-token handlers share:
// their whole payload read before it is looked at, registration, and the
// header and line writers. Included by header_token*.cpp only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace header_token {

constexpr uint16_t kHeaderFlags = kTokenFlagHeaderLike | kTokenNoSingleStep; // 0x0101

// The largest payload of these tokens: a counted string and its pad.
constexpr int32_t kPayloadMax = 256;

// The payload of the token whose header was just read, whole, with the
// session position where it starts. A payload longer than these tokens ever
// carry is skipped and refused.
struct HeaderPayload {
    uint8_t bytes[kPayloadMax];
    int32_t position = 0;
    ScriptPayloadReader reader{std::span<const uint8_t>{}};

    bool read(Session* session, const ScriptToken& header)
    {
        position = session_tell(session);
        const int32_t size = header.length - kScriptTokenHeaderSize;
        if (size < 0 || size > kPayloadMax) {
            (void)session_skip_payload(session, header);
            return false;
        }
        if (session_get_payload(session, header, bytes) != kSessionReadDone)
            return false;
        reader = ScriptPayloadReader(std::span<const uint8_t>(bytes, size_t(size)));
        return true;
    }
    // True when every byte was read and nothing was left over.
    bool whole() const { return reader.ok() && reader.remaining() == 0; }
};

inline uint8_t register_header(const char* keyword, int16_t id, uint16_t flags, ScriptHandler handler)
{
    register_script_keyword(keyword, handler);
    register_script_token(id, handler, flags);
    return 1;
}

inline bool put_header(Session* session, int16_t id, int32_t payload_size)
{
    const ScriptToken header{id, 0, kScriptTokenHeaderSize + payload_size};
    return session_put_bytes(session, &header, sizeof header, kItemHeader);
}

inline bool print_line(const char* format, auto... values)
{
    char line[kTextLineMaxChars + 2 + 64];
    std::snprintf(line, sizeof line, format, values...);
    return print_text(line);
}

} // namespace header_token
