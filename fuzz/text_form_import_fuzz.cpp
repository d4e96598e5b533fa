// fuzz/text_form_import_fuzz.cpp: a script's text form as a user or another
// program wrote it, read into a session by the registered handlers. The
// import either reads the whole file or stops on a documented error, and the
// session gets whole tokens only.
//
// Input: the text file's bytes.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"

namespace {

class TokenSink : public SessionStream {
  public:
    void send_session_data(const uint8_t* data, int32_t count, int32_t, bool) override
    {
        bytes.insert(bytes.end(), data, data + count);
    }
    // Whether the bytes are headers, each followed by exactly the payload its
    // length announces.
    bool whole_tokens() const
    {
        size_t at = 0;
        while (at + 8 <= bytes.size()) {
            const uint32_t length = uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 |
                                    uint32_t(bytes[at + 6]) << 8 | bytes[at + 7];
            if (length < 8 || length > bytes.size() - at)
                return false;
            at += length;
        }
        return at == bytes.size();
    }
    std::vector<uint8_t> bytes;
};

bool documented_error(int16_t error)
{
    static constexpr int16_t kErrors[] = {
        kParseSyntax,          kParseUnknownKeyword, kParseLineTooLong, kParseValueMissing,
        kParseBadNumber,       kParseStringMissing,  kParseBadString,   kParseTextAfterArguments,
        kParseNegativePercent, kParseNotChecked,     kParseWordMissing, kParseWrongWord,
        kParseFileEnded,       kParseWrongLineWord,  kParseOutOfMemory, kParseBadData};
    for (int16_t e : kErrors)
        if (e == error)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = script_init_handlers();
    fuzz_check(ready, "the handlers register");
    const FuzzFile file(data, size);
    TokenSink sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    fuzz_check(session != nullptr, "a stream session can be had");
    session->stream = &sink;
    clear_alert_log();
    const bool whole = session_import_text(session, file.Path().c_str());
    const ScriptParseState& state = script_parse_state();
    if (whole) {
        fuzz_check(state.error == 0 && state.failed == 0, "a whole import leaves no error");
        fuzz_check(alert_log().empty(), "a whole import shows nothing");
    } else if (state.error != 0) {
        fuzz_check(documented_error(state.error), "a refused line has a documented error");
        fuzz_check(state.line >= 1, "a refused line has a number");
        fuzz_check(alert_log().size() == 1, "a refused line is shown once");
    }
    fuzz_check(sink.whole_tokens(), "the session gets whole tokens");
    session_free(session);
    return 0;
}
