// materials/paper_commands.cpp: the paper settings from the palette, the
// menus and scripts.
#include "materials/paper_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "materials/paper_grain.h"
#include "platform/okt_fixmath.h"
#include "script/command_dispatch.h"
#include "script/param_tokens.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

// The token header plus three 16-bit words: oper, row and column. It must stay in step with the
// `words` arrays that are written after the header.
constexpr int32_t kGrainPositionLength = kScriptTokenHeaderSize + 6;
// The sliders' range in scripts: 0.25 to 4.0, step 0.01.
constexpr int32_t kSliderMinimum = 0x4000, kSliderMaximum = 0x40000, kSliderStep = 655;
constexpr int16_t kSliderLabel = 231;
constexpr int16_t kDisplayReal = 3;

// The setters of the three sliders, with the parameter each records.
struct PaperSlider {
    int16_t extended_id;
    void (*set)(int32_t);
    // Points at the setting inside CurrentPaper, so slider_finish can record the value in force
    // without knowing which slider it serves.
    int32_t CurrentPaper::*field;
};

// These three are template arguments by reference, which gives each slider its own replay, setter
// and finish functions from one body.
constexpr PaperSlider kScale{kExtendedPaperScale, set_paper_scale, &CurrentPaper::scale};
constexpr PaperSlider kBrightness{kExtendedPaperBrightness, set_paper_brightness, &CurrentPaper::brightness};
constexpr PaperSlider kContrast{kExtendedPaperContrast, set_paper_contrast, &CurrentPaper::contrast};

// A new setting takes effect: the paper is loaded again and shown.
void reload_paper()
{
    (void)load_paper(current_paper().paper_name);
    // Asked for after the load, so that the preview shows the new paper.
    redraw_state_objects(kStatePaperPreview, true);
}

template <const PaperSlider& Slider> void replay_slider(int32_t value, const ScriptPlayer* player)
{
    if (player != nullptr && player->map_to_selection)
        value = OktFixMul(value, player->mapping.scaleX);
    // A value from a script stays within the slider's range.
    value = std::clamp(value, kSliderMinimum, kSliderMaximum);
    // The setting must be in place before the paper is loaded again. What is recorded is the value
    // after the clamp: without a mapping, a script's 0x50000 (5.0) is set and recorded as 0x40000
    // (4.0).
    Slider.set(value);
    reload_paper();
    record_param32(Slider.extended_id, value);
}

// The parameter number here and the one in kScale must be the same: this one identifies the
// parameter to the shared handler, and the other is what replaying it records. The same holds for
// the two tables below.
constexpr SliderParam kScaleParam{"scale_slider", kExtendedPaperScale, kDisplayReal, kSliderLabel,
                                  kSliderMinimum, kSliderMaximum,      kSliderStep,  replay_slider<kScale>};
constexpr SliderParam kBrightnessParam{"paper_brightness_slider",
                                       kExtendedPaperBrightness,
                                       kDisplayReal,
                                       kSliderLabel,
                                       kSliderMinimum,
                                       kSliderMaximum,
                                       kSliderStep,
                                       replay_slider<kBrightness>};
constexpr SliderParam kContrastParam{
    "paper_contrast_slider", kExtendedPaperContrast, kDisplayReal, kSliderLabel,
    kSliderMinimum,          kSliderMaximum,         kSliderStep,  replay_slider<kContrast>};

// The two on/off parameters.
template <int16_t ExtendedId, void (*Set)(bool)> void replay_flag(int16_t value)
{
    // Any value other than 0 turns the option on, and the recording is reduced to 0 or 1: a stored
    // 5 is recorded as 1.
    Set(value != 0);
    record_param16(ExtendedId, value != 0 ? 1 : 0);
}

// The number appears twice, once for the shared handler and once for what replay_flag records, and
// both must agree or a replayed script would record a different parameter.
constexpr CheckboxParam kInverted{"grain_inverted", kExtendedGrainInverted, 230,
                                  replay_flag<kExtendedGrainInverted, set_paper_inverted>};
constexpr CheckboxParam kDirectional{"directional_grain", kExtendedDirectionalGrain, 504,
                                     replay_flag<kExtendedDirectionalGrain, set_directional_grain>};

// The slider commands: the setter with the control's value, then the
// second routine reloads and records.
template <const PaperSlider& Slider> bool slider_setter(const CommandCall& call)
{
    // Stores the value and no more. The paper is not loaded again and nothing is recorded until
    // slider_finish runs, so the two routines must be called in this order.
    Slider.set(call.value);
    return true;
}

template <const PaperSlider& Slider> bool slider_finish(const CommandCall&)
{
    reload_paper();
    // Reads the setting back from the current paper, as this routine is not given the slider's
    // value to use; one recording is made for however many setter calls came before it.
    record_param32(Slider.extended_id, current_paper().*Slider.field);
    return true;
}

// Flips the flag and inverts the grain directly, without the reload that the sliders need. The
// preview, the bound control and the recording then all take the new flag.
bool toggle_inverted(const CommandCall&)
{
    // A reference, so the flag changed here is the one the rest of the program reads through
    // current_paper.
    CurrentPaper& paper = current_paper();
    paper.inverted = paper.inverted ? 0 : 1;
    invert_paper_grain();
    redraw_state_objects(kStatePaperPreview, true);
    set_state_flag(kStatePaperInvert, paper.inverted, true);
    record_param16(kExtendedGrainInverted, paper.inverted);
    return true;
}

bool toggle_directional(const CommandCall&)
{
    set_directional_grain(!directional_grain_option());
    // The option is read again after the setter, so the recording holds the state now in force.
    record_param16(kExtendedDirectionalGrain, directional_grain_option() ? 1 : 0);
    return true;
}

} // namespace

uint8_t script_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    // The shared handler does all the operations from the constant table; a script value reaches
    // the paper through replay_slider. The unnamed last argument is not used, and 0 is passed on
    // in its place.
    return slider_param_handler<kScaleParam>(op, session, header, context, 0);
}

uint8_t script_paper_brightness_slider(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    return slider_param_handler<kBrightnessParam>(op, session, header, context, 0);
}

uint8_t script_paper_contrast_slider(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    return slider_param_handler<kContrastParam>(op, session, header, context, 0);
}

uint8_t script_grain_inverted(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    // Works like the slider handlers, but the value goes through replay_flag.
    return checkbox_param_handler<kInverted>(op, session, header, context, 0);
}

uint8_t script_directional_grain(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    return checkbox_param_handler<kDirectional>(op, session, header, context, 0);
}

// Records the token as two items, header first and then the words, which is the same layout that
// script_grain_position puts in a session when it reads text.
void record_grain_position(int16_t oper, int16_t row, int16_t column)
{
    const ScriptToken header{kTokenGrainPosition, 0, kGrainPositionLength};
    const int16_t words[3] = {oper, row, column};
    record_item(&header, sizeof header, kItemHeader);
    record_item(words, sizeof words, kItemWords16);
}

// Writes the five settings in one fixed order, either to the running recording when `session` is
// null or straight into the given session. In a session the chain stops at the first put that
// fails: if the scale cannot be stored, brightness and contrast are not tried, and the caller is
// not told.
void record_paper_settings(Session* session)
{
    const CurrentPaper& paper = current_paper();
    if (session == nullptr) {
        record_param16(kExtendedGrainInverted, paper.inverted);
        record_param16(kExtendedDirectionalGrain, paper.directional);
        record_param32(kExtendedPaperScale, paper.scale);
        record_param32(kExtendedPaperBrightness, paper.brightness);
        record_param32(kExtendedPaperContrast, paper.contrast);
        return;
    }
    (void)(session_put_ext16(session, kExtendedGrainInverted, paper.inverted) &&
           session_put_ext16(session, kExtendedDirectionalGrain, paper.directional) &&
           session_put_param32(session, kExtendedPaperScale, paper.scale) &&
           session_put_param32(session, kExtendedPaperBrightness, paper.brightness) &&
           session_put_param32(session, kExtendedPaperContrast, paper.contrast));
}

uint8_t script_grain_position(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    // Shared by the cases below, always in the order oper, row, column.
    int16_t words[3] = {};
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("grain_position", script_grain_position);
        register_script_token(kTokenGrainPosition, script_grain_position, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText: {
        // The printed line names the third value "column"; both words read,
        // so that a printed script reads back.
        if (!script_parse_short(context.text, "oper", &words[0], 0, 2) ||
            !script_parse_short(context.text, "row", &words[1], 0, 30000))
            return 0;
        script_skip_blanks(context.text);
        // Looks ahead without moving the cursor, so blanks must be skipped first. "column 5"
        // selects the long word; anything else is tried as "col", and a line with neither word
        // then fails in the parse.
        const char* third = std::strncmp(*context.text, "column", 6) == 0 ? "column" : "col";
        if (!script_parse_short(context.text, third, &words[2], 0, 30000) ||
            !script_parse_end_of_line(context.text))
            return 0;
        // Reached once the whole line has been read, so a bad line leaves no token behind. The
        // header goes in before its words.
        const ScriptToken token{kTokenGrainPosition, 0, kGrainPositionLength};
        return session_put_bytes(session, &token, sizeof token, kItemHeader) &&
               session_put_bytes(session, words, sizeof words, kItemWords16);
    }
    case kScriptOpPrintText: {
        // The 6 is the size in bytes of the three words, matching the length in the header.
        if (!read_param_value(session, *header, words, 6, kItemWords16))
            return 0;
        // Room to spare: the fixed text is 34 characters and each 16-bit number takes at most 6,
        // which makes 52 and the terminator.
        char line[96];
        std::snprintf(line, sizeof line, "grain_position oper %d row %d column %d\n", words[0], words[1],
                      words[2]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_param_value(session, *header, words, 6, kItemWords16))
            return 0;
        current_paper().offset_row = words[1];
        current_paper().offset_column = words[2];
        // A replayed position is recorded again with the three words it was read with, so a script
        // recorded during playback contains it too.
        record_grain_position(words[0], words[1], words[2]);
        return 1;
    case kScriptOpDescribe:
        // Checks that the words can be read and adds no description of its own.
        return read_param_value(session, *header, words, 6, kItemWords16);
    }
    return 1;
}

// Joins the command names to their routines. Each slider has two names, one for setting the value
// and one ending in "_from_slider" for the reload and recording; both must be bound to the same
// PaperSlider, or the finish would record another slider's setting.
void bind_paper_commands()
{
    bind_command_routine("set_paper_scale", slider_setter<kScale>);
    bind_command_routine("set_paper_scale_from_slider", slider_finish<kScale>);
    bind_command_routine("set_paper_contrast", slider_setter<kContrast>);
    bind_command_routine("set_paper_contrast_from_slider", slider_finish<kContrast>);
    bind_command_routine("set_paper_brightness", slider_setter<kBrightness>);
    bind_command_routine("set_paper_brightness_from_slider", slider_finish<kBrightness>);
    bind_command_routine("toggle_invert_paper_grain", toggle_inverted);
    bind_command_routine("toggle_directional_paper_grain", toggle_directional);
}
