// layers/paint_bucket_tokens.cpp: the paint bucket's script tokens in their
// binary and text forms: the recorders, and the register, parse, print and
// describe operations of every handler. Playing them is
// paint_bucket_tokens_play.cpp.
#include "layers/paint_bucket_tokens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/paint_bucket_tokens_internal.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

constexpr uint16_t kOptionsTokenFlags = kTokenFlagHeaderLike | kTokenNoSingleStep; // 257
// Carried by the click tokens and also by the limit rectangle, seed fill and fill rectangle
// tokens. The options tokens leave kTokenNeedsPicture out.
constexpr uint16_t kClickTokenFlags = kTokenNeedsPicture;                          // 2
// Sizes every per-word array as well as the read buffer, and paint_bucket_options_5 uses all five
// places. A token with more words needs this raised first.
constexpr int kMostWords = 5;

// A token of i16 words only: its text line is the keyword, then one name
// and number per word. Text is clamped to the parse range; a binary token
// whose word lies outside the play range is refused before anything
// changes, as a damaged one.
struct WordsToken {
    const char* keyword;
    int16_t id;
    uint16_t flags;
    // Words in use, at most kMostWords. The array places after it are zero or null and are not
    // looked at.
    int count;
    // The words' order in these arrays is the stored order, so a recorder has to fill its own
    // array in the same order.
    const char* names[kMostWords];
    // Used for the text form and for the ranges shown by Describe. It may be wider than the play
    // range: "layer 7" in paint_bucket_options_3 is parsed and written, then refused when the
    // token is executed.
    int16_t parse_min[kMostWords];
    int16_t parse_max[kMostWords];
    // Tested by words_playable just before playing, both ends included. Printing does not look at
    // it.
    int16_t play_min[kMostWords];
    int16_t play_max[kMostWords];
    int16_t labels[kMostWords];
    // Called with words already inside the play range, so the players can rely on those limits.
    bool (*play)(const int16_t* words, const ScriptPlayer* player);
};

constexpr int16_t kCoordinate = 32767;
// The lowest 16-bit value. With it as the minimum, paint_bucket_click accepts every 16-bit word,
// while tokens that start at -kCoordinate refuse a stored -32768.
constexpr int16_t kAnyShort = -32768;

constexpr WordsToken kOptionsToken{"paint_bucket_options",
                                   kTokenPaintBucketOptions,
                                   kOptionsTokenFlags,
                                   3,
                                   {"what", "with", "direction"},
                                   {0, 0, 0},
                                   {20, 20, kBucketDirectionKeep},
                                   {0, 0, 0},
                                   {20, 20, kBucketDirectionKeep},
                                   {284, 271, 289},
                                   play_paint_bucket_options};
constexpr WordsToken kClickToken{"paint_bucket_click",
                                 kTokenPaintBucketClick,
                                 kClickTokenFlags,
                                 2,
                                 {"x", "y"},
                                 {kAnyShort, kAnyShort},
                                 {kCoordinate, kCoordinate},
                                 {kAnyShort, kAnyShort},
                                 {kCoordinate, kCoordinate},
                                 {275, 276},
                                 play_paint_bucket_click};
// Top, left, bottom, right is the order in which record_paint_bucket_limit_rect writes the sides.
// Each side is checked by itself; nothing here compares top with bottom or left with right.
constexpr WordsToken kLimitRectToken{"paint_bucket_limit_rect",
                                     kTokenPaintBucketLimitRect,
                                     kClickTokenFlags,
                                     4,
                                     {"top", "left", "bottom", "right"},
                                     {-kCoordinate, -kCoordinate, -kCoordinate, -kCoordinate},
                                     {kCoordinate, kCoordinate, kCoordinate, kCoordinate},
                                     {-kCoordinate, -kCoordinate, -kCoordinate, -kCoordinate},
                                     {kCoordinate, kCoordinate, kCoordinate, kCoordinate},
                                     {82, 83, 84, 85},
                                     play_paint_bucket_limit_rect};
// The old options: what to fill (0..1) and the fill source (0..3) are what
// the settings can hold; the text form reads up to 255.
constexpr WordsToken kOptions3Token{"paint_bucket_options_3",
                                    kTokenPaintBucketOptions3,
                                    kOptionsTokenFlags,
                                    2,
                                    {"layer", "with"},
                                    {0, 0},
                                    {255, 255},
                                    {0, 0},
                                    {1, 3},
                                    {268, 271},
                                    play_paint_bucket_options_3};
constexpr WordsToken kClick3Token{"paint_bucket_click_3",
                                  kTokenPaintBucketClick3,
                                  kClickTokenFlags,
                                  2,
                                  {"x", "y"},
                                  {-kCoordinate, -kCoordinate},
                                  {kCoordinate, kCoordinate},
                                  {-kCoordinate, -kCoordinate},
                                  {kCoordinate, kCoordinate},
                                  {275, 276},
                                  play_paint_bucket_click_3};
// Tolerance and feather stop at 255: 256 would divide by zero in the
// anti-alias ramp.
constexpr WordsToken kOptions5Token{"paint_bucket_options_5",
                                    kTokenPaintBucketOptions5,
                                    kOptionsTokenFlags,
                                    5,
                                    {"layer", "with", "tolerance", "feather", "antialias"},
                                    {0, 0, 0, 0, 0},
                                    {255, 255, 255, 255, 1},
                                    {0, 0, 0, 0, 0},
                                    {1, 3, 255, 255, 1},
                                    {268, 271, 407, 408, 409},
                                    play_paint_bucket_options_5};

// The one length used for both writing and reading: the header plus 4 bytes for a click, plus 10
// for paint_bucket_options_5.
int32_t words_length(const WordsToken& token)
{
    return kScriptTokenHeaderSize + 2 * token.count;
}

// Shared by the recorders, which pass a null session, and by the text parser, which passes its
// own. After the first write that fails, the remaining words are not attempted.
bool write_words(Session* session, const WordsToken& token, const int16_t* words)
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(token.id, 0, words_length(token));
    for (int i = 0; i < token.count; ++i)
        ok = ok && sink.word(words[i]);
    return ok;
}

// The payload of a token of exactly its length; the session position where
// it starts.
bool read_words(const WordsToken& token, Session* session, const ScriptToken& header, int16_t* words,
                int32_t* position)
{
    // Each token has one fixed length, so any other means damage. The payload is skipped rather
    // than read, which leaves the session at the next token.
    if (header.length != words_length(token)) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<2 * kMostWords> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    // Words read before a failure stay in the caller's array, so its contents count only when the
    // result is true.
    for (int i = 0; i < token.count; ++i)
        if (!payload.reader.item(kItemWords16, &words[i], sizeof words[i]))
            return false;
    return payload.whole();
}

// Checks the words without changing them, so a single bad word refuses the whole token before the
// player has altered any setting.
bool words_playable(const WordsToken& token, const int16_t* words)
{
    for (int i = 0; i < token.count; ++i)
        if (words[i] < token.play_min[i] || words[i] > token.play_max[i])
            return false;
    return true;
}

bool parse_words(const WordsToken& token, Session* session, const char** text)
{
    int16_t words[kMostWords] = {};
    for (int i = 0; i < token.count; ++i) {
        // Read wide and clamped, so that a number past 16 bits is not wrapped.
        int32_t value = 0;
        // Names must come in table order, each followed by its number. An x of 40000 is stored as
        // 32767, where a plain cast to 16 bits would have made it -25536.
        if (!script_parse_long(text, token.names[i], &value, token.parse_min[i], token.parse_max[i]))
            return false;
        words[i] = int16_t(value);
    }
    // The token is written only once the whole line has been accepted, so a line with trailing
    // text leaves no half token behind.
    return script_parse_end_of_line(text) && write_words(session, token, words);
}

bool print_words(const WordsToken& token, const int16_t* words)
{
    // The longest line, paint_bucket_options_5 with five numbers of six characters, takes 97
    // characters. A token with longer names needs this checked again: snprintf returns the length
    // it wanted, so `used` could pass the end and the size left would wrap.
    char line[192];
    int used = std::snprintf(line, sizeof line, "%s", token.keyword);
    for (int i = 0; i < token.count; ++i)
        used += std::snprintf(line + used, sizeof line - size_t(used), " %s %d", token.names[i], words[i]);
    std::snprintf(line + used, sizeof line - size_t(used), "\n");
    return print_text(line);
}

void describe_words(const WordsToken& token, int32_t position)
{
    // Each word is 2 bytes, so the third word of paint_bucket_options is at position + 4. The
    // range given is the one the text form accepts, not the narrower play range.
    for (int i = 0; i < token.count; ++i)
        describe_param_short_range(token.labels[i], position + 2 * i, token.parse_min[i], token.parse_max[i]);
}

// Does the work of every handler whose token is words only. `self` is the public handler that
// called it, needed because registration must store that function and not this one.
uint8_t words_handler(const WordsToken& token, ScriptHandler self, ScriptOp op, Session* session,
                      ScriptToken* header, ScriptContext context)
{
    int16_t words[kMostWords] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(token.keyword, self);
        register_script_token(token.id, self, token.flags);
        return 1;
    case kScriptOpParseText:
        return parse_words(token, session, context.text);
    case kScriptOpPrintText:
        // A token whose words are outside the play range still prints, since only the length and
        // the reading are checked here.
        return read_words(token, session, *header, words, &position) && print_words(token, words);
    case kScriptOpExecute:
        // The order is read, check, play; the first step that fails ends the chain, and the player
        // is then not called.
        return read_words(token, session, *header, words, &position) && words_playable(token, words) &&
               token.play(words, context.player);
    case kScriptOpDescribe:
        if (!read_words(token, session, *header, words, &position))
            return 0;
        describe_words(token, position);
        return 1;
    }
    // An operation without a case above counts as handled and does nothing.
    return 1;
}

// ---- seed_fill_data (75)

// Stored: six words, the wraps byte, the 256 hue bytes and one pad byte, so
// that the token keeps the even length every stored token has.
constexpr int32_t kSeedFillStoredLength = kSeedFillDataLength + 1;
// The payload comes to 270 bytes: the words at 0 to 11, the wraps byte at 12, the hue bytes at 13
// to 268 and the pad at 269. describe_seed_fill depends on these offsets.
constexpr int32_t kSeedFillPayload = kSeedFillStoredLength - kScriptTokenHeaderSize;
// In stored order: minimum and maximum of hue, then of saturation, then of value.
constexpr int16_t kSeedFillLabels[] = {277, 278, 279, 280, 281, 282};
// Stands for both the wraps byte and the hue bytes when the token is described.
constexpr int16_t kSeedFillWrapsLabel = 283;

// The decoded token together with where its payload starts in the session, which Describe needs to
// point at each stored value.
struct SeedFillRead {
    SeedFillData data;
    int32_t position = 0;
};

// On false, `out` may be partly filled, so callers use it only after a true result.
bool read_seed_fill(Session* session, const ScriptToken& header, SeedFillRead* out)
{
    if (header.length != kSeedFillStoredLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kSeedFillPayload> payload;
    if (!payload.read(session, header))
        return false;
    out->position = payload.position;
    SeedFillData& d = out->data;
    int16_t words[6] = {};
    uint8_t pad = 0;
    // The items are taken in stored order and the pad byte is read as well, so that the payload is
    // used up to its end.
    if (!payload.reader.item(kItemWords16, words, sizeof words) ||
        !payload.reader.item(kItemBytes, &d.wraps, 1) ||
        !payload.reader.item(kItemBytes, d.hues, sizeof d.hues) || !payload.reader.item(kItemBytes, &pad, 1))
        return false;
    d.hue_min = words[0];
    d.hue_max = words[1];
    d.saturation_min = words[2];
    d.saturation_max = words[3];
    d.value_min = words[4];
    d.value_max = words[5];
    return payload.whole();
}

bool write_seed_fill(Session* session, const SeedFillData& d)
{
    // The same order as the assignments in read_seed_fill; a change to one has to be made in the
    // other.
    const int16_t words[6] = {d.hue_min,        d.hue_max,   d.saturation_min,
                              d.saturation_max, d.value_min, d.value_max};
    // Zeroed at the start, which also sets the pad: byte 0 is the wraps flag, 1 to 256 the hues,
    // and 257 stays zero.
    uint8_t bytes[1 + 256 + 1] = {};
    bytes[0] = d.wraps;
    std::memcpy(bytes + 1, d.hues, sizeof d.hues);
    ScriptTokenSink sink(session);
    return sink.header(kTokenSeedFillData, 0, kSeedFillStoredLength) &&
           sink.put(words, sizeof words, kItemWords16) && sink.put(bytes, sizeof bytes, kItemBytes);
}

// Reads an optional leading word, then "min" and "max" within 0 to 255. The outputs are set only
// when both numbers were read. A minimum above the maximum is accepted as it stands.
bool parse_range(const char** text, const char* word, int16_t* minimum, int16_t* maximum)
{
    int32_t low = 0, high = 0;
    if (word != nullptr && !script_parse_keyword(text, word))
        return false;
    if (!script_parse_long(text, "min", &low, 0, 255) || !script_parse_long(text, "max", &high, 0, 255))
        return false;
    *minimum = int16_t(low);
    *maximum = int16_t(high);
    return true;
}

bool parse_seed_fill(Session* session, const char** text)
{
    SeedFillData d;
    if (!parse_range(text, "hue", &d.hue_min, &d.hue_max))
        return false;
    // "wraps" is optional and belongs between the hue range and "saturation". print_seed_fill puts
    // it in the same place, so a printed line can be parsed again.
    d.wraps = script_try_keyword(text, "wraps") ? 1 : 0;
    if (!parse_range(text, "saturation", &d.saturation_min, &d.saturation_max) ||
        !parse_range(text, "value", &d.value_min, &d.value_max) || !script_parse_end_of_line(text))
        return false;
    // The text line has no hue bytes, so they are built from the range before the token is
    // written.
    seed_fill_hue_bytes(d.hue_min, d.hue_max, d.wraps != 0, d.hues);
    return write_seed_fill(session, d);
}

// The 256 hue bytes are left out, since parsing the line makes them again from the hue range and
// the wraps word.
bool print_seed_fill(const SeedFillData& d)
{
    char line[192];
    std::snprintf(line, sizeof line,
                  "seed_fill_data hue min %d max %d%s saturation min %d max %d value min %d max %d\n",
                  d.hue_min, d.hue_max, d.wraps != 0 ? " wraps" : "", d.saturation_min, d.saturation_max,
                  d.value_min, d.value_max);
    return print_text(line);
}

void describe_seed_fill(int32_t position)
{
    // The six words take 12 bytes, which puts the wraps byte at position + 12 and the hue bytes
    // from position + 13. The pad byte is not described.
    for (int i = 0; i < 6; ++i)
        describe_param_short_range(kSeedFillLabels[i], position + 2 * i, 0, 255);
    describe_param_byte(kSeedFillWrapsLabel, position + 12);
    describe_param_bytes(kSeedFillWrapsLabel, position + 13, 256);
}

// ---- token 14

constexpr int16_t kFillRectValueLabel = 65;
constexpr int16_t kFillRectLabels[] = {82, 83, 84, 85};

// The decoded payload, 4 bytes of value and then the rectangle's sides as four words. `position`
// is the start of that payload.
struct FillRectRead {
    uint32_t value = 0;
    OktRect rect{};
    int32_t position = 0;
};

// As with the other tokens, a length that does not match skips the payload, and `out` counts only
// on a true result.
bool read_fill_rect(Session* session, const ScriptToken& header, FillRectRead* out)
{
    if (header.length != kFillRectLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kFillRectLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    out->position = payload.position;
    int16_t words[4] = {};
    if (!payload.reader.item(kItemInt32, &out->value, sizeof out->value) ||
        !payload.reader.item(kItemWords16, words, sizeof words))
        return false;
    // The words are stored as top, left, bottom, right, the order in which OktRect is filled and
    // in which the labels are listed.
    out->rect = OktRect{words[0], words[1], words[2], words[3]};
    return payload.whole();
}

// ---- mask_threshold_slider (extended 50)

constexpr int16_t kSliderPercent = 1;
// The same 16.16 scale as the dialog's slider, with 0x10000 for the whole.
constexpr int32_t kScriptThresholdMaximum = 0x10000;
constexpr int32_t kScriptThresholdStep = 0x100; // 1/256
constexpr int16_t kScriptThresholdLabel = 297;

// Takes the value straight from the session and does not report where it began, so Describe has to
// note the position before calling.
bool read_threshold(Session* session, const ScriptToken& header, int32_t* value)
{
    if (header.length != kScriptParam32Length) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, value, sizeof *value, kItemInt32) == kSessionReadDone;
}

} // namespace

// Without wraps, both ends are taken: 20 to 230 marks hues 20 through 230, and a minimum above the
// maximum marks none. With wraps, the range lies around the ends of the scale: the same numbers
// mark 0 to 19 and 230 to 255, so the minimum is left out and the maximum is taken.
void seed_fill_hue_bytes(int16_t hue_min, int16_t hue_max, bool wraps, uint8_t (&hues)[256])
{
    for (int hue = 0; hue < 256; ++hue) {
        const bool taken = wraps ? (hue < hue_min || hue >= hue_max) : (hue >= hue_min && hue <= hue_max);
        hues[hue] = taken ? 1 : 0;
    }
}

// The recorders do not check their values. One outside the play range would be written all the
// same and then refused on execution, so callers pass settings that are within it.
void record_paint_bucket_options_5(int16_t what, int16_t with, int16_t tolerance, int16_t feather,
                                   int16_t antialias)
{
    const int16_t words[] = {what, with, tolerance, feather, antialias};
    (void)write_words(nullptr, kOptions5Token, words);
}

void record_paint_bucket_limit_rect(OktRect limit)
{
    // The sides are listed one by one in the order of the names in kLimitRectToken, which is the
    // order the player receives them in.
    const int16_t words[] = {limit.top, limit.left, limit.bottom, limit.right};
    (void)write_words(nullptr, kLimitRectToken, words);
}

void record_paint_bucket_click_3(int16_t x, int16_t y)
{
    const int16_t words[] = {x, y};
    (void)write_words(nullptr, kClick3Token, words);
}

void record_paint_bucket_options_3(int16_t what, int16_t with)
{
    // `what` goes into the word that the text form calls "layer".
    const int16_t words[] = {what, with};
    (void)write_words(nullptr, kOptions3Token, words);
}

void record_paint_bucket_options(int16_t what, int16_t with, int16_t direction)
{
    const int16_t words[] = {what, with, direction};
    (void)write_words(nullptr, kOptionsToken, words);
}

void record_paint_bucket_click(int16_t x, int16_t y)
{
    const int16_t words[] = {x, y};
    (void)write_words(nullptr, kClickToken, words);
}

// This handler and the word-only ones after it differ in two things: the table they pass and their
// own address, which Register stores. The two have to belong together, or a keyword would lead to
// another token's handler.
uint8_t script_cmd_paint_bucket_options(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t)
{
    return words_handler(kOptionsToken, script_cmd_paint_bucket_options, op, session, header, context);
}

uint8_t script_cmd_paint_bucket_click(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    return words_handler(kClickToken, script_cmd_paint_bucket_click, op, session, header, context);
}

uint8_t script_cmd_paint_bucket_limit_rect(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t)
{
    return words_handler(kLimitRectToken, script_cmd_paint_bucket_limit_rect, op, session, header, context);
}

uint8_t script_cmd_paint_bucket_options_3(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t)
{
    return words_handler(kOptions3Token, script_cmd_paint_bucket_options_3, op, session, header, context);
}

uint8_t script_cmd_paint_bucket_click_3(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t)
{
    return words_handler(kClick3Token, script_cmd_paint_bucket_click_3, op, session, header, context);
}

uint8_t script_cmd_paint_bucket_options_5(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t)
{
    return words_handler(kOptions5Token, script_cmd_paint_bucket_options_5, op, session, header, context);
}

uint8_t script_cmd_seed_fill_data(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    // Filled by the read in the operations that have a token in hand; Register and ParseText leave
    // it alone.
    SeedFillRead read;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("seed_fill_data", script_cmd_seed_fill_data);
        register_script_token(kTokenSeedFillData, script_cmd_seed_fill_data, kClickTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_seed_fill(session, context.text);
    case kScriptOpPrintText:
        // The line is built from the stored ranges and wraps flag, so hue bytes that differ from
        // what those ranges give do not show in the text.
        return read_seed_fill(session, *header, &read) && print_seed_fill(read.data);
    case kScriptOpExecute:
        // Read, and nothing more: the colour ranges are not used.
        return read_seed_fill(session, *header, &read);
    case kScriptOpDescribe:
        if (!read_seed_fill(session, *header, &read))
            return 0;
        describe_seed_fill(read.position);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_fill_rect_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    FillRectRead read;
    switch (op) {
    case kScriptOpRegister:
        // Only the token id is registered, without a keyword, so a text script has no way to name
        // this token.
        register_script_token(kTokenFillRect, script_cmd_fill_rect_token, kClickTokenFlags);
        return 1;
    case kScriptOpParseText:
        return 1; // binary only: no keyword leads here
    case kScriptOpPrintText:
        // The token has no text line: it is checked and passed over.
        return read_fill_rect(session, *header, &read);
    case kScriptOpExecute:
        // Besides the value and rectangle, the player gets a flag from the token header's aux
        // field: any nonzero value counts as set. It is not part of the payload, so the length
        // check says nothing about it.
        return read_fill_rect(session, *header, &read) &&
               play_fill_rect_token(read.value, read.rect, header->aux != 0, context.player);
    case kScriptOpDescribe:
        if (!read_fill_rect(session, *header, &read))
            return 0;
        // The value fills the first 4 bytes, so the sides follow at offsets 4, 6, 8 and 10.
        describe_param_long(kFillRectValueLabel, read.position);
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(kFillRectLabels[i], read.position + 4 + 2 * i, -kCoordinate,
                                       kCoordinate);
        return 1;
    }
    return 1;
}

uint8_t script_mask_threshold_slider(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    int32_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("mask_threshold_slider", script_mask_threshold_slider);
        // Registered as an extended parameter under kExtendedMaskThreshold, the id the options
        // dialog records with, so a threshold set there is played back through this handler.
        register_script_extended(kExtendedMaskThreshold, script_mask_threshold_slider, 1);
        return 1;
    case kScriptOpParseText:
        return script_parse_slider(session, *context.text, kExtendedMaskThreshold, kSliderPercent);
    case kScriptOpPrintText:
        // Prints the stored value as it is; the limit to the valid range is applied on execution.
        return read_threshold(session, *header, &value) &&
               print_fixed_line("mask_threshold_slider", value, kSliderPercent);
    case kScriptOpExecute:
        if (!read_threshold(session, *header, &value))
            return 0;
        // Out-of-range values are pulled in rather than refused, unlike those of the word tokens:
        // -5 plays as 0 and 70000 as 65536.
        play_mask_threshold(std::clamp(value, 0, kScriptThresholdMaximum));
        return 1;
    case kScriptOpDescribe: {
        // Noted before the read, because reading moves the session past the value that is to be
        // described.
        const int32_t position = session_tell(session);
        if (!read_threshold(session, *header, &value))
            return 0;
        describe_param_slider(kScriptThresholdLabel, position, 0, kScriptThresholdMaximum,
                              kScriptThresholdStep, kSliderPercent);
        return 1;
    }
    }
    return 1;
}
