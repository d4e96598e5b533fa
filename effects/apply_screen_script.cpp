// The script command "apply_screen" (token 15): the three colours as
// 32-bit words, the two thresholds as extendeds, then the source as a word.
#include <cmath>
#include <cstdio>

#include "effects/apply_screen.h"
#include "effects/screen_sources.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the Apply Screen settings between a line of script text, a recorded token and a run of
// the effect. Text is parsed into a local settings value and written by apply_screen_put;
// printing, executing and describing go the other way, through screen_read, which refuses a token
// of the wrong length or with an item that fails to read. The writer and reader must keep the same
// item order: three colours, two thresholds, then the source. Only execution changes the shared
// settings, and it does so after the thresholds have passed their check.
bool screen_read(Session* session, const ScriptToken& header, ApplyScreenSettings* out, int32_t* position)
{
    if (header.length != kApplyScreenTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kApplyScreenTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    ScriptPayloadReader& r = payload.reader;
    return r.item(kItemRgb32, &out->color1, sizeof out->color1) &&
           r.item(kItemRgb32, &out->color2, sizeof out->color2) &&
           r.item(kItemRgb32, &out->color3, sizeof out->color3) &&
           r.item(kItemDouble, &out->threshold1, sizeof out->threshold1) &&
           r.item(kItemDouble, &out->threshold2, sizeof out->threshold2) &&
           r.item(kItemWords16, &out->using_source, sizeof out->using_source) && payload.whole();
}

// "red<n> R green<n> G blue<n> B" into a colour word.
bool screen_parse_color(const char** cursor, int n, uint32_t* color)
{
    // The index n counts from 0 while the words in the text count from 1.
    static const char* const kNames[3][3] = {
        {"red1", "green1", "blue1"}, {"red2", "green2", "blue2"}, {"red3", "green3", "blue3"}};
    *color = 0;
    // Red comes first and is shifted up twice, ending in bits 16 to 23: the values 0, 128, 0 give
    // 0x008000. On a failed channel the colour is left partly built, so callers must drop it.
    for (const char* name : kNames[n]) {
        int16_t channel = 0;
        if (!script_parse_short(cursor, name, &channel, 0, 255))
            return false;
        *color = *color << 8 | uint32_t(channel);
    }
    return true;
}

// A recorded threshold held to the dialog's 0..2.0; false for one that is
// not finite.
bool held(double* value)
{
    // This test has to come before the clamp, which would otherwise turn a NaN into 0 and an
    // infinity into a limit, hiding a damaged token.
    if (!std::isfinite(*value))
        return false;
    *value = std::fmin(std::fmax(*value, 0.0), kScreenMostThreshold);
    return true;
}

} // namespace

bool apply_screen_put(Session* session, const ApplyScreenSettings& s)
{
    ScriptTokenSink sink(session);
    // The chain stops at the first item that cannot be written. A change of order or size here
    // needs the same change in screen_read and in the token length.
    return sink.header(kApplyScreenToken, 0, kApplyScreenTokenLength) &&
           sink.put(&s.color1, sizeof s.color1, kItemRgb32) &&
           sink.put(&s.color2, sizeof s.color2, kItemRgb32) &&
           sink.put(&s.color3, sizeof s.color3, kItemRgb32) &&
           sink.put(&s.threshold1, sizeof s.threshold1, kItemDouble) &&
           sink.put(&s.threshold2, sizeof s.threshold2, kItemDouble) && sink.word(s.using_source);
}

uint8_t apply_screen_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    // Begins with the default settings rather than the shared ones, so parsing or printing leaves
    // the user's current choice alone.
    ApplyScreenSettings s;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("apply_screen", apply_screen_command);
        register_script_token(kApplyScreenToken, apply_screen_command, kApplyScreenTokenFlags);
        return 1;
    // The text names the source first, though the token stores it last. Writing the token is the
    // final link of the chain, so a line with a bad value or trailing text records nothing.
    case kScriptOpParseText:
        // The thresholds held to the dialog's 0..2.0: a huge one has no level.
        return script_parse_short(context.text, "using", &s.using_source, kScreenSourceFirst,
                                  kScreenSourceTextMost) &&
               script_parse_double(context.text, "threshold1", &s.threshold1, 0.0, kScreenMostThreshold) &&
               script_parse_double(context.text, "threshold2", &s.threshold2, 0.0, kScreenMostThreshold) &&
               screen_parse_color(context.text, 0, &s.color1) &&
               screen_parse_color(context.text, 1, &s.color2) &&
               screen_parse_color(context.text, 2, &s.color3) && script_parse_end_of_line(context.text) &&
               apply_screen_put(session, s);
    case kScriptOpPrintText: {
        if (!screen_read(session, *header, &s, &position))
            return 0;
        // Takes one channel out of a colour word: 0x008000 with shift 8 gives 128.
        const auto channel = [](uint32_t color, int shift) { return int((color >> shift) & 0xFF); };
        char line[320];
        // The words follow the order the parser expects, so a printed line can be read back.
        // Thresholds are rounded to five decimals, so the round trip may not be exact.
        std::snprintf(line, sizeof line,
                      "apply_screen using %d threshold1 %8.5f threshold2 %8.5f red1 %d green1 %d blue1 %d "
                      "red2 %d green2 %d blue2 %d red3 %d green3 %d blue3 %d\n",
                      s.using_source, s.threshold1, s.threshold2, channel(s.color1, 16), channel(s.color1, 8),
                      channel(s.color1, 0), channel(s.color2, 16), channel(s.color2, 8), channel(s.color2, 0),
                      channel(s.color3, 16), channel(s.color3, 8), channel(s.color3, 0));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!screen_read(session, *header, &s, &position))
            return 0;
        // A threshold that is not finite ends the command here, before the shared settings are
        // touched.
        if (!held(&s.threshold1) || !held(&s.threshold2))
            return 0;
        // apply_screen takes no settings of its own, so they are stored first. They stay after the
        // run, and the dialog will next open with them.
        apply_screen_settings() = s;
        apply_screen(1);
        // Reports success even if apply_screen returned early because the source was not usable.
        return 1;
    case kScriptOpDescribe:
        // Only the position is used from this read; the values serve to confirm that the token is
        // well formed.
        if (!screen_read(session, *header, &s, &position))
            return 0;
        // Labels 1 to 3 go with the colour words at 0, 4 and 8 bytes from the payload's start.
        for (int16_t n = 0; n < 3; ++n)
            describe_param_long(int16_t(1 + n), position + 4 * n);
        describe_param_double(kScreenThreshold1Param, position + 12, 0.0, kScreenMostThreshold, 1.0 / 256, 0);
        describe_param_double(kScreenThreshold2Param, position + 24, 0.0, kScreenMostThreshold, 1.0 / 256, 0);
        describe_param_menu_choice(kScreenUsingMenu, position, 36);
        return 1;
    }
    return 1;
}
