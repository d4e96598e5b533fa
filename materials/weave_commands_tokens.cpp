// materials/weave_commands_tokens.cpp: the weave palette's parameters in
// scripts: the four sliders (extended 67 to 70), the fibre (71) and the
// colour-set exchange (72, 73).
#include "materials/weave_commands.h"

#include <cstdio>

#include "script/param_tokens.h"
#include "script/recording.h"

namespace {

// Connects the weave palette's controls to the script system, one handler per keyword. The sliders
// and the check box are described by constant tables that shared handler templates turn into
// parsing, printing and replay; the two colour exchanges carry no setting and use the small
// template here. Replay calls the same functions as the palette, so a script's value is clamped,
// applied and recorded like one set by hand.
constexpr int16_t kDisplayPercent = 1;
constexpr int16_t kDisplayInteger = 4;
// The slider ranges the script editor offers: pitches of 1 to 100 pixels in
// whole pixels, thicknesses of 0 to 100 percent.
constexpr int32_t kScaleMinimum = 0x10000, kScaleMaximum = 100 << 16, kScaleStep = 0x10000;
// Thickness is a 16.16 fraction, so one percent is 65536 / 100 = 655 after truncation; a hundred
// such steps reach 65500, just short of the maximum.
constexpr int32_t kThicknessMinimum = 0, kThicknessMaximum = 0x10000, kThicknessStep = 655;

// The setter clamps what a script brings, as the slider would; the second
// step applies and records it.
template <void (*Set)(int32_t), void (*Finish)()> void replay_slider(int32_t value, const ScriptPlayer*)
{
    // Set must come first: Finish takes no argument and works from the value Set has kept. A scale
    // of 0x8000, half a pixel, is thus raised to 0x10000 before it reaches the weave.
    Set(value);
    Finish();
}

// The setter and the release function named in a table must belong to the same slider, or the kept
// value would not be the one applied and recorded.
constexpr SliderParam kHScale{
    "h_scale_slider", kExtendedWeaveHScale,
    kDisplayInteger,  144,
    kScaleMinimum,    kScaleMaximum,
    kScaleStep,       replay_slider<set_weave_h_scale, set_weave_h_scale_from_slider>};
constexpr SliderParam kVScale{
    "v_scale_slider", kExtendedWeaveVScale,
    kDisplayInteger,  145,
    kScaleMinimum,    kScaleMaximum,
    kScaleStep,       replay_slider<set_weave_v_scale, set_weave_v_scale_from_slider>};
// A thickness is a share of the pitch, not a pixel count: 0x8000 at a pitch of 4 gives a thread 2
// wide and a gap of 2.
constexpr SliderParam kHThickness{
    "h_thick_slider",  kExtendedWeaveHThickness,
    kDisplayPercent,   146,
    kThicknessMinimum, kThicknessMaximum,
    kThicknessStep,    replay_slider<set_weave_h_thickness, set_weave_h_thickness_from_slider>};
constexpr SliderParam kVThickness{
    "v_thick_slider",  kExtendedWeaveVThickness,
    kDisplayPercent,   147,
    kThicknessMinimum, kThicknessMaximum,
    kThicknessStep,    replay_slider<set_weave_v_thickness, set_weave_v_thickness_from_slider>};

void replay_fiber(int16_t value)
{
    // Any value but 0 counts as 1. The value states the wanted type rather than a flip, so
    // replaying the same token twice changes the weave once.
    toggle_weaving_fiber_type(value != 0 ? 1 : 0);
}

constexpr CheckboxParam kFiber{"fiber_type", kExtendedWeaveFiberType, 142, replay_fiber};

// get_color and put_color: a bare keyword whose value is 0.
struct ColourExchange {
    const char* keyword;
    int16_t extended_id;
    // Returns false when nothing was exchanged.
    bool (*run)();
};

constexpr ColourExchange kGetColor{"get_color", kExtendedGetColor, get_weave_color_set};
constexpr ColourExchange kPutColor{"put_color", kExtendedPutColor, put_color_set_in_weave};

// The table is a template argument because a registered handler is a plain function pointer; each
// exchange thereby gets a function of its own that knows its keyword and id.
template <const ColourExchange& Exchange>
uint8_t exchange_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(Exchange.keyword, exchange_handler<Exchange>);
        register_script_extended(Exchange.extended_id, exchange_handler<Exchange>, 0);
        return 1;
    case kScriptOpParseText:
        // The keyword takes no arguments, so anything else on the line is refused before the token
        // with its 0 is stored.
        return script_parse_end_of_line(context.text) && session_put_ext16(session, Exchange.extended_id, 0);
    case kScriptOpPrintText: {
        // The value is not printed, but reading it takes the session past the token's payload and
        // lets a damaged token fail.
        if (!read_param_value(session, *header, &value, 2, kItemWords16))
            return 0;
        char line[32];
        std::snprintf(line, sizeof line, "%s\n", Exchange.keyword);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_param_value(session, *header, &value, 2, kItemWords16))
            return 0;
        // Without a weave or a colour set there is nothing to exchange; the
        // script goes on, as the menu command would leave things.
        (void)Exchange.run();
        // The result of the exchange does not count: the handler reports failure just for a value
        // it cannot read.
        return 1;
    case kScriptOpDescribe:
        // Reads the value for its success alone; there is nothing to show for it.
        return read_param_value(session, *header, &value, 2, kItemWords16);
    }
    return 1;
}

} // namespace

uint8_t script_h_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    // The keyword flag is not used by these wrappers; the shared handler gets 0 in its place.
    return slider_param_handler<kHScale>(op, session, header, context, 0);
}

uint8_t script_v_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_param_handler<kVScale>(op, session, header, context, 0);
}

uint8_t script_h_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_param_handler<kHThickness>(op, session, header, context, 0);
}

uint8_t script_v_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_param_handler<kVThickness>(op, session, header, context, 0);
}

uint8_t script_fiber_type(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return checkbox_param_handler<kFiber>(op, session, header, context, 0);
}

uint8_t script_get_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    // Replaying get_color or put_color records its token anew, since the exchange function does
    // that itself.
    return exchange_handler<kGetColor>(op, session, header, context, 0);
}

uint8_t script_put_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return exchange_handler<kPutColor>(op, session, header, context, 0);
}
