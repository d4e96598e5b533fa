// The script commands "soften" (token 21), "highpass" (22), "sharpen" (20)
// and "motion_blur" (9): one or three 32-bit floats each, big-endian.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "effects/focus_effects.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Serves four script tokens with one routine driven by constant tables. Each public handler picks
// its form and passes its own address along, which focus_command needs for registration. Text is
// parsed into a token payload; printing, describing and executing first read that payload back
// through focus_read. Executing then limits the values, stores them in the effects' global
// settings and runs the effect, which takes its input from there. The order of a form's values is
// both the text order and the payload order.
constexpr int kMostValues = 3;
constexpr double kPi = std::numbers::pi;

// One value of a token: its name in the text form and its script range;
// its parameter label (string list 24) and the script editor's slider.
struct FocusValue {
    const char* name;
    // Enforced when text is parsed and when a token is played; the slider limits below go no
    // further than the describe call.
    double minimum, maximum;
    float* setting;
    int16_t label;
    float slider_minimum, slider_maximum, slider_step;
    int16_t display_code;
};

// One token's form.
struct FocusForm {
    const char* keyword;
    int16_t token;
    // Loops must stop here and not at kMostValues: the entries past it, two of them for soften,
    // have a null name and a null setting.
    int count;
    FocusValue values[kMostValues];
    void (*run)(uint8_t from_script);

    int32_t length() const { return kScriptTokenHeaderSize + 4 * count; }
};

// The script range is wider than the editor's slider: a radius of 150 is accepted from text or a
// token though the slider ends at 100.
const FocusForm kSoftenForm{"soften",
                            kSoftenToken,
                            1,
                            {{"radius", 0.0999, 200.0, &soften_radius, 183, 1.0f, 100.0f, 0.5f, 3}},
                            soften_effect};
const FocusForm kHighpassForm{"highpass",
                              kHighpassToken,
                              1,
                              {{"radius", 1.0, 100.0, &highpass_radius, 183, 1.0f, 100.0f, 0.5f, 3}},
                              highpass_effect};
const FocusForm kSharpenForm{"sharpen",
                             kSharpenToken,
                             3,
                             {{"radius", 1.0, 100.0, &sharpen_radius, 183, 1.0f, 100.0f, 0.5f, 3},
                              {"highlight", 0.0, 1.0, &sharpen_highlight, 184, 0.0f, 1.0f, 0.01f, 0},
                              {"shadow", 0.0, 1.0, &sharpen_shadow, 185, 0.0f, 1.0f, 0.01f, 0}},
                             sharpen_effect};
// The angle is in radians and its slider step is pi / 180, one degree. The least thinness, 0.0099,
// lies just under the dialog's 655 / 65536 = 0.009995, so the dialog's lowest value plays back
// unchanged.
const FocusForm kMotionBlurForm{
    "motion_blur",
    kMotionBlurToken,
    3,
    {{"radius", 1.0, 100.0, &motion_blur_radius, 183, 1.0f, 100.0f, 0.5f, 3},
     {"angle", 0.0, kPi, &motion_blur_angle, 186, 0.0f, 3.1415927f, 0.017453292f, 5},
     {"thinness", 0.0099, 1.0, &motion_blur_thinness, 187, 0.01f, 1.0f, 0.01f, 0}},
    motion_blur};

// A token's values, its length checked before any item is read.
bool focus_read(const FocusForm& form, Session* session, const ScriptToken& header, float* values,
                int32_t* position)
{
    // An exact match also ensures that the payload fits the buffer below, sized for three values
    // or 12 bytes. A token of another length has its payload skipped before it is refused.
    if (header.length != form.length()) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<4 * kMostValues> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    for (int i = 0; i < form.count; ++i)
        if (!payload.reader.item(kItemLong32, &values[i], sizeof values[i]))
            return false;
    return payload.whole();
}

// Writes the same layout as focus_record_values does for a finished run: a header, then each float
// as a 32-bit item. Both must stay in agreement with focus_read, which takes in typed and recorded
// tokens alike.
bool focus_put(const FocusForm& form, Session* session, const float* values)
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(form.token, 0, form.length());
    for (int i = 0; i < form.count; ++i)
        ok = ok && sink.put(&values[i], sizeof values[i], kItemLong32);
    return ok;
}

// Each value is asked for by name in table order, as in "radius 10 angle 0 thinness 0.1". The
// token is written after the whole line has parsed, so a bad value or trailing text leaves nothing
// behind.
bool focus_parse(const FocusForm& form, const char** text, Session* session)
{
    float values[kMostValues] = {};
    for (int i = 0; i < form.count; ++i) {
        const FocusValue& v = form.values[i];
        double value = 0;
        if (!script_parse_double(text, v.name, &value, v.minimum, v.maximum))
            return false;
        values[i] = float(value);
    }
    return script_parse_end_of_line(text) && focus_put(form, session, values);
}

bool focus_print(const FocusForm& form, const float* values)
{
    char line[160];
    int used = std::snprintf(line, sizeof line, "%s", form.keyword);
    for (int i = 0; i < form.count; ++i)
        used += std::snprintf(line + used, sizeof line - size_t(used), " %s %10.5f", form.values[i].name,
                              double(values[i]));
    std::snprintf(line + used, sizeof line - size_t(used), "\n");
    return print_text(line);
}

// A played token's values held to the script ranges (a thinness of 0 would
// make the ellipse infinitely long); false for one that is not a number.
bool focus_playable(const FocusForm& form, float* values)
{
    for (int i = 0; i < form.count; ++i) {
        // This test has to precede the limiting: fmax and fmin return the other operand when one
        // is NaN, so a NaN would quietly become the minimum. Infinities need no test, as they end
        // at a limit.
        if (std::isnan(values[i]))
            return false;
        const FocusValue& v = form.values[i];
        values[i] = float(std::fmin(std::fmax(double(values[i]), v.minimum), v.maximum));
    }
    return true;
}

uint8_t focus_command(const FocusForm& form, ScriptOp operation, Session* session, ScriptToken* header,
                      ScriptContext context,
                      uint8_t (*handler)(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t))
{
    float values[kMostValues] = {};
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword(form.keyword, handler);
        register_script_token(form.token, handler, kFocusTokenFlags);
        return 1;
    case kScriptOpParseText:
        return focus_parse(form, context.text, session);
    case kScriptOpPrintText:
        return focus_read(form, session, *header, values, &position) && focus_print(form, values);
    case kScriptOpExecute:
        if (!focus_read(form, session, *header, values, &position) || !focus_playable(form, values))
            return 0;
        // The settings are touched once every value has passed, so a refused token leaves them as
        // they were. They must be stored before the run, which reads them, and they stay
        // afterwards: the next Motion Blur dialog opens with the values played here.
        for (int i = 0; i < form.count; ++i)
            *form.values[i].setting = values[i];
        // The 1 marks a scripted run: motion_blur opens no dialog, and the effect's scope is taken
        // with the silent commit.
        form.run(1);
        return 1;
    case kScriptOpDescribe:
        if (!focus_read(form, session, *header, values, &position))
            return 0;
        // The values were read to check the token and find its payload; what is described is where
        // each one lies, for sharpen the shadow at position + 8.
        for (int i = 0; i < form.count; ++i) {
            const FocusValue& v = form.values[i];
            describe_param_float_slider(v.label, position + 4 * i, v.slider_minimum, v.slider_maximum,
                                        v.slider_step, v.display_code);
        }
        return 1;
    }
    return 1;
}

} // namespace

uint8_t soften_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t)
{
    return focus_command(kSoftenForm, operation, session, header, context, soften_command);
}

uint8_t highpass_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t)
{
    return focus_command(kHighpassForm, operation, session, header, context, highpass_command);
}

uint8_t sharpen_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t)
{
    return focus_command(kSharpenForm, operation, session, header, context, sharpen_command);
}

uint8_t motion_blur_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    return focus_command(kMotionBlurForm, operation, session, header, context, motion_blur_command);
}
