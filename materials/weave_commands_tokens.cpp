// materials/weave_commands_tokens.cpp: the weave palette's parameters in
// scripts: the four sliders (extended 67 to 70), the fibre (71) and the
// colour-set exchange (72, 73).
#include "materials/weave_commands.h"

#include <cstdio>

#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

constexpr int16_t kDisplayPercent = 1;
constexpr int16_t kDisplayInteger = 4;
// The slider ranges the script editor offers: pitches of 1 to 100 pixels in
// whole pixels, thicknesses of 0 to 100 percent.
constexpr int32_t kScaleMinimum = 0x10000, kScaleMaximum = 100 << 16, kScaleStep = 0x10000;
constexpr int32_t kThicknessMinimum = 0, kThicknessMaximum = 0x10000, kThicknessStep = 655;

struct WeaveSlider {
    const char* keyword;
    int16_t extended_id;
    int16_t display_kind;
    int16_t label;
    int32_t minimum, maximum, step;
    void (*set)(int32_t);
    void (*finish)();
};

constexpr WeaveSlider kHScale{"h_scale_slider",
                              kExtendedWeaveHScale,
                              kDisplayInteger,
                              144,
                              kScaleMinimum,
                              kScaleMaximum,
                              kScaleStep,
                              set_weave_h_scale,
                              set_weave_h_scale_from_slider};
constexpr WeaveSlider kVScale{"v_scale_slider",
                              kExtendedWeaveVScale,
                              kDisplayInteger,
                              145,
                              kScaleMinimum,
                              kScaleMaximum,
                              kScaleStep,
                              set_weave_v_scale,
                              set_weave_v_scale_from_slider};
constexpr WeaveSlider kHThickness{"h_thick_slider",
                                  kExtendedWeaveHThickness,
                                  kDisplayPercent,
                                  146,
                                  kThicknessMinimum,
                                  kThicknessMaximum,
                                  kThicknessStep,
                                  set_weave_h_thickness,
                                  set_weave_h_thickness_from_slider};
constexpr WeaveSlider kVThickness{"v_thick_slider",
                                  kExtendedWeaveVThickness,
                                  kDisplayPercent,
                                  147,
                                  kThicknessMinimum,
                                  kThicknessMaximum,
                                  kThicknessStep,
                                  set_weave_v_thickness,
                                  set_weave_v_thickness_from_slider};

bool read_value(Session* session, const ScriptToken& header, void* value, int32_t size, ScriptItemKind kind)
{
    if (header.length != kScriptTokenHeaderSize + size) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, value, size, kind) == kSessionReadDone;
}

template <const WeaveSlider& Slider>
uint8_t slider_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int32_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(Slider.keyword, slider_handler<Slider>);
        register_script_extended(Slider.extended_id, slider_handler<Slider>, 1);
        return 1;
    case kScriptOpParseText:
        return script_parse_slider(session, *context.text, Slider.extended_id, Slider.display_kind);
    case kScriptOpPrintText:
        return read_value(session, *header, &value, 4, kItemInt32) &&
               print_fixed_line(Slider.keyword, value, Slider.display_kind);
    case kScriptOpExecute:
        if (!read_value(session, *header, &value, 4, kItemInt32))
            return 0;
        // The setter clamps what a script brings, as the slider would.
        Slider.set(value);
        Slider.finish();
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_value(session, *header, &value, 4, kItemInt32))
            return 0;
        describe_param_slider(Slider.label, position, Slider.minimum, Slider.maximum, Slider.step,
                              Slider.display_kind);
        return 1;
    }
    }
    return 1;
}

uint8_t fiber_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    constexpr int16_t kLabel = 142;
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("fiber_type", fiber_handler);
        register_script_extended(kExtendedWeaveFiberType, fiber_handler, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, kExtendedWeaveFiberType);
    case kScriptOpPrintText:
        return read_value(session, *header, &value, 2, kItemWords16) &&
               print_checked_line("fiber_type", value);
    case kScriptOpExecute:
        if (!read_value(session, *header, &value, 2, kItemWords16))
            return 0;
        toggle_weaving_fiber_type(value != 0 ? 1 : 0);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_value(session, *header, &value, 2, kItemWords16))
            return 0;
        describe_param_checkbox(kLabel, position);
        return 1;
    }
    }
    return 1;
}

// get_color and put_color: a bare keyword whose value is 0.
struct ColourExchange {
    const char* keyword;
    int16_t extended_id;
    bool (*run)();
};

constexpr ColourExchange kGetColor{"get_color", kExtendedGetColor, get_weave_color_set};
constexpr ColourExchange kPutColor{"put_color", kExtendedPutColor, put_color_set_in_weave};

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
        return script_parse_end_of_line(context.text) && session_put_ext16(session, Exchange.extended_id, 0);
    case kScriptOpPrintText: {
        if (!read_value(session, *header, &value, 2, kItemWords16))
            return 0;
        char line[32];
        std::snprintf(line, sizeof line, "%s\n", Exchange.keyword);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_value(session, *header, &value, 2, kItemWords16))
            return 0;
        // Without a weave or a colour set there is nothing to exchange; the
        // script goes on, as the menu command would leave things.
        (void)Exchange.run();
        return 1;
    case kScriptOpDescribe:
        return read_value(session, *header, &value, 2, kItemWords16);
    }
    return 1;
}

} // namespace

uint8_t script_h_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_handler<kHScale>(op, session, header, context, 0);
}

uint8_t script_v_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_handler<kVScale>(op, session, header, context, 0);
}

uint8_t script_h_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_handler<kHThickness>(op, session, header, context, 0);
}

uint8_t script_v_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return slider_handler<kVThickness>(op, session, header, context, 0);
}

uint8_t script_fiber_type(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return fiber_handler(op, session, header, context, 0);
}

uint8_t script_get_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return exchange_handler<kGetColor>(op, session, header, context, 0);
}

uint8_t script_put_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return exchange_handler<kPutColor>(op, session, header, context, 0);
}
