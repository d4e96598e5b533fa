// materials/weave_commands_draft.cpp: the weaving-draft token (123): the
// weave's four pattern texts and its tie-up, recorded after every edit and
// replayed onto the current weave.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "materials/weave_commands.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

// Carries a weave's texts and tie-up between weave records, binary script tokens and script text.
// Outwards, weaving_draft_of gathers a draft, encode_weaving_draft turns it into a payload, and
// put_draft writes header and payload. Inwards, read_draft checks and decodes a token, and the
// result is either printed as text or put into the current weave by apply_weaving_draft.
// script_weaving_draft picks the path from the operation it is given. The four texts go by index
// throughout, so the keyword, label, side and field tables must keep one common order.
constexpr size_t kTextMax = kWeaveTextSlot - 1;
constexpr int kEditedRows = kWeaveEditedSide;
// Labels in the order of the texts in the token; the tie-up bytes share the one label below.
constexpr int16_t kTextLabels[4] = {137, 138, 139, 140};
constexpr int16_t kTieupLabel = 141;
// The text form prints at most this much of each text.
constexpr size_t kPrintedTextMax = 255;

// The parser asks for these lines in this order, so the printer has to write them in the same
// order.
constexpr const char* kTextKeywords[4] = {"warp_pattern", "weft_pattern", "warp_color_pattern",
                                          "weft_color_pattern"};
// The texts' places in the token: warp, weft, warp colour, weft colour.
std::string WeaveThreads::*const kTextFields[4] = {&WeaveThreads::pattern, &WeaveThreads::pattern,
                                                   &WeaveThreads::color_pattern,
                                                   &WeaveThreads::color_pattern};
// Used together with kTextFields: index 2, for example, selects weave.warp.color_pattern and index
// 1 weave.weft.pattern.
WeaveThreads WeaveRecord::*const kTextSides[4] = {&WeaveRecord::warp, &WeaveRecord::weft, &WeaveRecord::warp,
                                                  &WeaveRecord::weft};

size_t padded_length(size_t text_length)
{
    // Adds the closing 0 and rounds up to an even count: 5 characters give 7, cut to 6; 4
    // characters give 6, that is the text, its 0 and one filler; an empty text still takes 2.
    return (text_length + 2) & ~size_t(1);
}

std::string cut_to_slot(const std::string& text)
{
    // Without a 0 in the text, find gives npos and the minimum falls back to kTextMax; substr then
    // stops at the end of a shorter text by itself.
    const size_t end = std::min(text.find('\0'), kTextMax);
    return text.substr(0, end);
}

bool put_draft(Session* session, const WeavingDraft& draft)
{
    const std::vector<uint8_t> payload = encode_weaving_draft(draft);
    // The length in the header counts the header too. Four texts of 3 characters take 4 bytes plus
    // a 2-byte length each, so the payload is 24 + 1024 = 1048 and the token length 1056.
    const ScriptToken header{kTokenWeavingDraft, 0, int32_t(kScriptTokenHeaderSize + payload.size())};
    // A null session means the recordings; otherwise the token goes into the given session, as
    // when script text is parsed.
    if (session == nullptr) {
        record_item(&header, sizeof header, kItemHeader);
        record_item(payload.data(), int32_t(payload.size()), kItemBytes);
        return true;
    }
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, payload.data(), int32_t(payload.size()), kItemBytes);
}

// "  tieup r: v v v v v v v v" into row r of the draft's tie-up.
bool parse_tieup_line(WeavingDraft& draft)
{
    char line[256];
    const char* p = nullptr;
    int16_t row = 0;
    // The row comes from the line itself, not from the caller's count: lines may stand in any
    // order, and a repeated row replaces the earlier one.
    if (!script_read_named_line(&p, line, "tieup") || !script_parse_short(&p, nullptr, &row, 0, 7))
        return false;
    // The colon stands directly after the row number.
    if (*p != ':' || p[-1] == ' ' || p[-1] == '\t') {
        script_parse_fail(kParseSyntax);
        return false;
    }
    ++p;
    for (int column = 0; column < kEditedRows; ++column) {
        int16_t value = 0;
        if (!script_parse_short(&p, nullptr, &value, 0, 1))
            return false;
        // The stored rows are kWeaveTieupSide bytes apart although the text gives just the first
        // eight values; row 2, column 3 is byte 2 * 32 + 3 = 67.
        draft.tieup[size_t(row) * kWeaveTieupSide + size_t(column)] = uint8_t(value);
    }
    return script_parse_end_of_line(&p);
}

bool parse_draft_text(Session* session, const char** cursor)
{
    if (!script_parse_end_of_line(cursor))
        return false;
    // Starts with a tie-up of zeros, so the cells beyond the 8 x 8 corner of the text form stay 0.
    WeavingDraft draft;
    char line[256];
    for (int i = 0; i < 4; ++i) {
        const char* p = nullptr;
        uint8_t text[256];
        if (!script_read_named_line(&p, line, kTextKeywords[i]) || !script_parse_string(&p, text) ||
            !script_parse_end_of_line(&p))
            return false;
        // The parsed string is counted: its length is in text[0] and its characters start at
        // text[1].
        draft.texts[size_t(i)].assign(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    for (int row = 0; row < kEditedRows; ++row)
        if (!parse_tieup_line(draft))
            return false;
    const char* p = nullptr;
    if (!script_read_named_line(&p, line, "end_weaving_draft") || !script_parse_end_of_line(&p))
        return false;
    // Nothing is written to the session until the closing line has been read, so a syntax error
    // leaves no partial token behind.
    return put_draft(session, draft);
}

bool print_draft_text(const WeavingDraft& draft)
{
    // Has room for the longest line: a keyword, 255 characters of text, the quotes and the line
    // end.
    char line[512];
    if (!print_text("weaving_draft\n"))
        return false;
    for (int i = 0; i < 4; ++i) {
        const std::string shown = draft.texts[size_t(i)].substr(0, kPrintedTextMax);
        std::snprintf(line, sizeof line, "%s \"%s\"\n", kTextKeywords[i], shown.c_str());
        if (!print_text(line))
            return false;
    }
    for (int row = 0; row < kEditedRows; ++row) {
        const uint8_t* r = &draft.tieup[size_t(row) * kWeaveTieupSide];
        std::snprintf(line, sizeof line, "  tieup %d: %d %d %d %d %d %d %d %d\n", row, r[0], r[1], r[2], r[3],
                      r[4], r[5], r[6], r[7]);
        if (!print_text(line))
            return false;
    }
    return print_text("end_weaving_draft\n");
}

// Reads the payload of the token whose header was just read into `payload`;
// a payload that cannot be a draft is skipped and refused.
bool read_payload(Session* session, const ScriptToken& header, std::vector<uint8_t>& payload)
{
    // The size is checked before the buffer is made, so a wrong length in the header cannot ask
    // for more than kWeavingDraftMaxPayload bytes.
    const int32_t size = header.length - kScriptTokenHeaderSize;
    if (size < 0 || size_t(size) > kWeavingDraftMaxPayload) {
        (void)session_skip_payload(session, header);
        return false;
    }
    payload.resize(size_t(size));
    return session_get_payload(session, header, payload.data()) == kSessionReadDone;
}

bool read_draft(Session* session, const ScriptToken& header, WeavingDraft& draft)
{
    std::vector<uint8_t> payload;
    return read_payload(session, header, payload) &&
           decode_weaving_draft(payload.data(), payload.size(), draft);
}

void describe_draft(Session* session, const ScriptToken& header)
{
    // Taken before the payload is read, because reading moves the session on; the positions
    // reported below are counted from here.
    const int32_t position = session_tell(session);
    std::vector<uint8_t> payload;
    WeavingDraft draft;
    if (!read_payload(session, header, payload) ||
        !decode_weaving_draft(payload.data(), payload.size(), draft))
        return;
    // Each text's block as the token holds it, its length word before it.
    int32_t offset = 0;
    for (int16_t label : kTextLabels) {
        // The successful decode has shown that the four lengths lie within the payload, so this
        // walk needs no bounds checks. The length is big-endian: bytes 1 and 4 give 260.
        const int32_t n = int32_t(payload[size_t(offset)]) << 8 | payload[size_t(offset) + 1];
        describe_param_block(label, position + offset + 2, n);
        offset += 2 + n;
    }
    // After the four texts, offset stands at the first byte of the tie-up.
    for (int row = 0; row < kEditedRows; ++row)
        for (int column = 0; column < kEditedRows; ++column)
            describe_param_byte(kTieupLabel, position + offset + row * kWeaveTieupSide + column);
}

} // namespace

std::vector<uint8_t> encode_weaving_draft(const WeavingDraft& draft)
{
    std::vector<uint8_t> out;
    out.reserve(kWeavingDraftMaxPayload);
    for (const std::string& full : draft.texts) {
        const std::string text = cut_to_slot(full);
        const size_t n = padded_length(text.size());
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(n));
        out.insert(out.end(), text.begin(), text.end());
        // Fills up to n bytes with zeros, which supplies both the closing 0 and the filler byte.
        out.resize(out.size() + n - text.size(), 0);
    }
    out.insert(out.end(), draft.tieup.begin(), draft.tieup.end());
    return out;
}

bool decode_weaving_draft(const uint8_t* payload, std::size_t size, WeavingDraft& draft)
{
    // Decodes into a local draft, so the caller's draft keeps its old content on failure.
    WeavingDraft read;
    size_t at = 0;
    for (std::string& text : read.texts) {
        // at never passes size, so this unsigned difference cannot wrap round.
        if (size - at < 2)
            return false;
        const size_t n = size_t(payload[at]) << 8 | payload[at + 1];
        at += 2;
        // The item must fit what is left and hold the text's 0.
        if (n == 0 || n > size - at)
            return false;
        const uint8_t* bytes = payload + at;
        const void* zero = std::memchr(bytes, 0, n);
        if (zero == nullptr)
            return false;
        // The text ends at its first 0, while at moves on by the whole n. The bytes 0, 4, A, B, 0,
        // 0 give the text AB and advance at by 6.
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - bytes);
        text.assign(reinterpret_cast<const char*>(bytes), std::min(length, kTextMax));
        at += n;
    }
    // The rest must be exactly the tie-up; missing or surplus bytes refuse the whole payload.
    if (size - at != kWeaveTieupBytes)
        return false;
    std::memcpy(read.tieup.data(), payload + at, kWeaveTieupBytes);
    draft = std::move(read);
    return true;
}

WeavingDraft weaving_draft_of(const WeaveRecord& weave)
{
    WeavingDraft draft;
    for (size_t i = 0; i < 4; ++i)
        draft.texts[i] = cut_to_slot(weave.*kTextSides[i].*kTextFields[i]);
    std::memcpy(draft.tieup.data(), weave.tieup, kWeaveTieupBytes);
    return draft;
}

void apply_weaving_draft(WeaveRecord& weave, const WeavingDraft& draft)
{
    // Texts and tie-up are both replaced before the weave is recompiled, so what is compiled
    // belongs wholly to the new draft.
    for (size_t i = 0; i < 4; ++i)
        weave.*kTextSides[i].*kTextFields[i] = cut_to_slot(draft.texts[i]);
    std::memcpy(weave.tieup, draft.tieup.data(), kWeaveTieupBytes);
    (void)recompile_weave(weave);
}

void record_weaving_draft()
{
    // Without a current weave nothing is recorded.
    if (const WeaveRecord* weave = current_weave())
        (void)put_draft(nullptr, weaving_draft_of(*weave));
}

uint8_t script_weaving_draft(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    WeavingDraft draft;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("weaving_draft", script_weaving_draft);
        register_script_token(kTokenWeavingDraft, script_weaving_draft, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText:
        return parse_draft_text(session, context.text);
    case kScriptOpPrintText:
        return read_draft(session, *header, draft) && print_draft_text(draft);
    case kScriptOpExecute: {
        // The token is read before the weave is looked up, so its payload is consumed even when
        // there is no weave to change; that case counts as success and the script goes on.
        if (!read_draft(session, *header, draft))
            return 0;
        WeaveRecord* weave = current_weave();
        if (weave == nullptr)
            return 1;
        apply_weaving_draft(*weave, draft);
        weave_changed(true);
        // A replayed draft is recorded again from the weave itself, so a recording made meanwhile
        // holds what was applied.
        record_weaving_draft();
        return 1;
    }
    case kScriptOpDescribe:
        describe_draft(session, *header);
        return 1;
    }
    return 1;
}
