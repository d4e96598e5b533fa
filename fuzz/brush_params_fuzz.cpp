// fuzz/brush_params_fuzz.cpp: brush parameter tokens and text lines from a
// damaged or hostile script, or from another site, through the parameters'
// handlers: every value lands in the variant within its slider's range (or
// is refused), and nothing reads past the token.
//
// Input: byte 0 picks the handler (a parameter row, or the wind direction);
// byte 1 bit 0 says what follows: set, a text line after the keyword (at
// most 254 characters); clear, stored tokens that are printed, executed and
// described in turn.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "brush/brush_params.h"
#include "brush/engine_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

constexpr int kStepLimit = 1 << 12;

class Sink : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.append(reinterpret_cast<const char*>(bytes), size_t(count));
    }
    std::string got;
};

Session* reader_over(const uint8_t* data, size_t size)
{
    auto* session = new Session;
    session->kind = kSessionNetworkStream;
    session->buffer = OktNewHandle(int32_t(size));
    fuzz_check(session->buffer != nullptr, "the tokens fit in memory");
    if (size > 0)
        std::memcpy(*session->buffer, data, size);
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(size);
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

// After an execute, the value of the row is inside its slider range.
void check_in_range(const BrushParamRow* row)
{
    if (row == nullptr || !row->is_continuous() || row->slider == nullptr || row->hooks != nullptr)
        return;
    fuzz_check(*row->slider >= row->range_minimum && *row->slider <= row->range_maximum,
               "a played value stays within the slider range");
}

void run_tokens(ScriptHandler handler, const BrushParamRow* row, const uint8_t* data, size_t size)
{
    for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe}) {
        Session* session = reader_over(data, size);
        ScriptPlayer player;
        player.map_to_selection = size > 0 ? uint8_t(data[0] & 1) : 0;
        player.mapping.scaleX = 0x30000;
        ScriptToken header;
        int steps = 0;
        while (session_get_bytes(session, &header, sizeof header, kItemHeader) == kSessionReadDone) {
            fuzz_check(++steps < kStepLimit, "the tokens end");
            if (handler(op, session, &header, ScriptContext{nullptr, &player}, 0) == 0)
                break;
            if (op == kScriptOpExecute)
                check_in_range(row);
        }
        session_close(session);
        session_free(session);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = script_init_handlers();
    static std::FILE* printed = std::fopen("/dev/null", "w");
    fuzz_check(ready && printed != nullptr, "the handlers register");
    if (size < 2 || size > (1u << 16))
        return 0;
    session_list_reset();
    recording_state() = RecordingState{};
    print_begin(printed);
    current_variant = BrushVariant{};
    current_variant.radius = 10.0f;
    current_variant.thinness = 1.0f;

    const auto rows = brush_param_rows();
    const size_t pick = data[0] % (rows.size() + 1);
    const BrushParamRow* row = pick < rows.size() ? &rows[pick] : nullptr;
    const ScriptHandler handler = row != nullptr ? script_extended_entry(row->id)->handler
                                                 : script_token_entry(kWindDirectionToken)->handler;
    fuzz_check(handler != nullptr, "every parameter has a handler");

    if ((data[1] & 1) != 0) {
        // A text line: what a script's text form holds after the keyword.
        std::string line(reinterpret_cast<const char*>(data + 2), std::min<size_t>(size - 2, 254));
        line.push_back('\r');
        Sink sink;
        Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
        fuzz_check(session != nullptr, "a stream session opens");
        session->stream = &sink;
        script_parse_clear();
        const char* cursor = line.c_str();
        (void)handler(kScriptOpParseText, session, nullptr, ScriptContext{&cursor, nullptr}, 0);
        session_free(session);
        run_tokens(handler, row, reinterpret_cast<const uint8_t*>(sink.got.data()), sink.got.size());
    } else {
        run_tokens(handler, row, data + 2, size - 2);
    }
    fuzz_check(std::isfinite(current_variant.diffuse_direction), "the wind direction is a number");
    print_begin(nullptr);
    return 0;
}
