// brush/stroke_tokens_internal.h: what the stroke token files share.
#pragma once
#include <cstdint>

#include "brush/stroke_tokens.h"

struct ScriptPlayer;
struct Session;

// The payload of the token just read from a session.
class SessionStrokeSource final : public StrokeByteSource {
  public:
    explicit SessionStrokeSource(Session* session) : session_(session) {}
    bool read(uint8_t* out, int32_t n) override;

  private:
    Session* session_;
};

// Ends a handler on a damaged stroke token: its `unread` payload bytes are
// read past and the bad length is reported. False.
bool refuse_damaged_stroke_token(Session* session, int32_t unread);
// Ends a handler whose reader stopped: a damaged token is refused as above;
// data that ended inside the token was reported by the session. False.
bool refuse_stroke_token(Session* session, const StrokePointReader& reader);

// Op 3 of the point tokens (2, 53, 295, 296): every point of the token in
// turn to the stroke in the player. False stops the playback.
bool play_stroke_points(Session* session, const ScriptToken& header, ScriptPlayer* player);
// Op 3 of token 1.
bool play_stroke_start(ScriptPlayer* player);
