// tests/script/stored_token_play.h: one stored token (its header and payload
// as a script keeps them) executed as a played script runs it, from a
// network-stream session over a copy of the bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"

// `pick` (ScriptHandler(const ScriptToken& header)) names the handler once
// the header is read; its result is the handler's.
template <class Pick> uint8_t execute_stored_token(const std::vector<uint8_t>& stored, Pick pick)
{
    Session session;
    session.kind = kSessionNetworkStream;
    session.buffer = OktNewHandle(int32_t(stored.size()));
    std::memcpy(*session.buffer, stored.data(), stored.size());
    session.cursor = reinterpret_cast<uint8_t*>(*session.buffer);
    session.available = int32_t(stored.size());
    session.flags = kSessionLastChunk | kSessionOwnsBuffer;
    ScriptToken header{};
    EXPECT_EQ(session_get_bytes(&session, &header, sizeof header, kItemHeader), kSessionReadDone);
    const uint8_t result = pick(header)(kScriptOpExecute, &session, &header, ScriptContext{}, 0);
    session_close(&session);
    return result;
}
