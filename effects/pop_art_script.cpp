// The script command "pop_art" (token 275): the source as a word, the scale
// as a 16.16 word, the two colours as 32-bit words, the inversion as a word
// and the contrast as an extended.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/pop_art.h"
#include "effects/screen_sources.h"
#include "platform/okt_fixmath.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the Pop Art settings between script text, a fixed-length token and the running effect.
// Text is parsed into a local settings record and written by pop_art_put; printing, executing and
// describing all begin by reading the token back with pop_art_read. Reader, writer and the offsets
// used for describing must agree on the order and size of the fields. Only executing touches the
// shared settings, which it replaces before it runs the fill.
bool pop_art_read(Session* session, const ScriptToken& header, PopArtSettings* out, int32_t* position)
{
    // A payload of another length cannot be matched to the fields, so it is skipped and refused
    // without being read.
    if (header.length != kPopArtTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kPopArtTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    ScriptPayloadReader& r = payload.reader;
    int16_t inverted = 0;
    // The chain stops at the first item that fails, so *out may be partly filled when the result
    // is false. The callers here drop it in that case.
    const bool ok = r.item(kItemWords16, &out->using_source, sizeof out->using_source) &&
                    r.item(kItemInt32, &out->scale, sizeof out->scale) &&
                    r.item(kItemRgb32, &out->color1, sizeof out->color1) &&
                    r.item(kItemRgb32, &out->color2, sizeof out->color2) &&
                    r.item(kItemWords16, &inverted, sizeof inverted) &&
                    r.item(kItemDouble, &out->contrast, sizeof out->contrast) && payload.whole();
    // Any nonzero word becomes 1, so printing shows only 0 or 1.
    out->inverted = inverted != 0 ? 1 : 0;
    return ok;
}

// "red<n> R green<n> G blue<n> B" into a colour word.
bool pop_art_parse_color(const char** cursor, int n, uint32_t* color)
{
    // The index n is 0 for the first colour and 1 for the second; there are no other rows.
    static const char* const kNames[2][3] = {{"red1", "green1", "blue1"}, {"red2", "green2", "blue2"}};
    *color = 0;
    // Shifting before each channel puts red highest: 18, 52 and 86 build 0x12, 0x1234 and then
    // 0x123456. The top byte stays 0.
    for (const char* name : kNames[n]) {
        int16_t channel = 0;
        if (!script_parse_short(cursor, name, &channel, 0, 255))
            return false;
        *color = *color << 8 | uint32_t(channel);
    }
    return true;
}

} // namespace

// The fields must go out in the order in which pop_art_read takes them. The header states the
// length first, and a failed write stops the rest.
bool pop_art_put(Session* session, const PopArtSettings& s)
{
    ScriptTokenSink sink(session);
    return sink.header(kPopArtToken, 0, kPopArtTokenLength) && sink.word(s.using_source) &&
           sink.put(&s.scale, sizeof s.scale, kItemInt32) &&
           sink.put(&s.color1, sizeof s.color1, kItemRgb32) &&
           sink.put(&s.color2, sizeof s.color2, kItemRgb32) && sink.word(s.inverted ? 1 : 0) &&
           sink.put(&s.contrast, sizeof s.contrast, kItemDouble);
}

uint8_t pop_art_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t)
{
    // A local record, so a bad line or token leaves the live settings alone.
    PopArtSettings s;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("pop_art", pop_art_command);
        register_script_token(kPopArtToken, pop_art_command, kPopArtTokenFlags);
        return 1;
    case kScriptOpParseText: {
        int16_t inverted = 0;
        // Each parser moves the shared cursor on, so the words are accepted in this order only.
        // The scale limits are divided by 65536 because the text gives the scale as a real number.
        if (!script_parse_short(context.text, "using", &s.using_source, kScreenSourceFirst,
                                kScreenSourceTextMost) ||
            !script_parse_fixed(context.text, "scale", &s.scale, kPopArtLeastScale / 65536.0,
                                kPopArtMostScale / 65536.0) ||
            !pop_art_parse_color(context.text, 0, &s.color1) ||
            !pop_art_parse_color(context.text, 1, &s.color2) ||
            !script_parse_short(context.text, "inverted", &inverted, 0, 1) ||
            !script_parse_double(context.text, "contrast", &s.contrast, 0.0, kPopArtMostContrast) ||
            !script_parse_end_of_line(context.text))
            return 0;
        s.inverted = uint8_t(inverted);
        // Parsing only writes the token; the fill runs when that token is executed.
        return pop_art_put(session, s);
    }
    case kScriptOpPrintText: {
        if (!pop_art_read(session, *header, &s, &position))
            return 0;
        const auto channel = [](uint32_t color, int shift) { return int((color >> shift) & 0xFF); };
        char line[256];
        std::snprintf(line, sizeof line,
                      "pop_art using %d scale %4.1f red1 %d green1 %d blue1 %d red2 %d green2 %d blue2 %d "
                      "inverted %d contrast %8.5f\n",
                      s.using_source, s.scale / 65536.0, channel(s.color1, 16), channel(s.color1, 8),
                      channel(s.color1, 0), channel(s.color2, 16), channel(s.color2, 8), channel(s.color2, 0),
                      s.inverted, s.contrast);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!pop_art_read(session, *header, &s, &position))
            return 0;
        // Held to the dialog's ranges: a contrast past 4.0 would carry the
        // curve past 32 bits, a scale past them the pattern past its memory.
        if (!std::isfinite(s.contrast))
            return 0;
        s.scale = std::clamp(s.scale, kPopArtLeastScale, kPopArtMostScale);
        // The finite test above has to come first: fmax would turn a NaN into 0 and fmin would
        // turn an infinity into the greatest contrast, and both would then run as if valid.
        s.contrast = std::fmin(std::fmax(s.contrast, 0.0), kPopArtMostContrast);
        // The fill is passed no settings, so they are stored before the call. They stay in force
        // afterwards, and the dialog starts from them.
        pop_art_settings() = s;
        pop_art_fill(1);
        return 1;
    case kScriptOpDescribe:
        if (!pop_art_read(session, *header, &s, &position))
            return 0;
        // Offsets count from the start of the payload: the source takes 2 bytes, the scale and the
        // two colours 4 each, the inversion 2, which gives 0, 2, 6, 10, 14 and 16. A change to the
        // token's layout must be made here too.
        describe_param_menu_choice(kPopArtUsingMenu, position, 0);
        describe_param_slider(kPopArtScaleParam, position + 2, 0, 2, OktFixRatio(5, 100), 0);
        describe_param_long(kPopArtColor1Param, position + 6);
        describe_param_long(kPopArtColor2Param, position + 10);
        describe_param_short_range(kPopArtInvertedParam, position + 14, 0, 1);
        describe_param_double(kPopArtContrastParam, position + 16, 0.0, kPopArtMostContrast, 1.0 / 256, 0);
        return 1;
    }
    // Any other operation is accepted without doing anything.
    return 1;
}
