// The script commands "adjust_colors" (token 110) and
// "adjust_selected_colors" (token 111).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "color/adjust_colors.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

constexpr int32_t kAdjustStepFine = 0x10000 / 256;  // 1/256
// 65536 / 50 truncates to 1310, a little under 1/50, while the fine step is exactly 256.
constexpr int32_t kAdjustStepCoarse = 0x10000 / 50; // 1/50
constexpr int16_t kAdjustDisplayDecimals = 2;
constexpr int16_t kAdjustFirstWeightParam = 214; // the six extent and feather sliders, 214..219
constexpr int16_t kAdjustColorParam = 220;
constexpr int32_t kAdjustColorsUsingOffset = 12;   // three 16.16 values before it
constexpr int32_t kAdjustSelectedColorOffset = 36; // nine 16.16 values before it
// The colour at 36 takes four bytes, so the two-byte word after it starts at 40.
constexpr int32_t kAdjustSelectedUsingOffset = 40;
// Bounds the s and v words of the text form; a replayed token is held to kAdjustSaturationLimit
// separately.
constexpr double kAdjustTextSaturationLimit = 1.4;

// Token 110's fields in their stored order.
struct AdjustColorsFields {
    int32_t hue_shift = 0, saturation = 0, value = 0; // 16.16
    int16_t using_source = 0;
};

// Token 111's fields in their stored order.
struct AdjustSelectedFields {
    // The index carries the meaning: the parser's name table, the recorder's array, the printer
    // and the replay all use the same nine positions, hue extent at 3 and hue feather at 4, so a
    // reordering has to be made in all of them.
    int32_t values[9] = {}; // hue shift, saturation, value, then the three extent and feather pairs
    // Packed as 0x00RRGGBB; recording and replay both mask off the top byte.
    uint32_t color = 0;
    int16_t using_source = 0;
};

// Reals become 16.16 rounded to nearest (halves away from zero), so that a
// printed value reads back as the same number whatever its sign. The
// parsers have held the value to its range and refused non-finite ones.
int32_t adjust_to_fixed(double value)
{
    // For example 0.3 gives 19660.8 and is stored as 19661, and -0.3 as -19661.
    return int32_t(std::lround(value * 65536.0));
}

double adjust_from_fixed(int32_t value)
{
    // Exact, since a double holds every 32-bit integer and the division is by a power of two.
    return double(value) / 65536.0;
}

bool adjust_put_int(ScriptTokenSink& sink, int32_t value)
{
    return sink.put(&value, sizeof value, kItemInt32);
}

// Recording calls this with a null session and the text parser with its own, so both produce the
// same token layout.
bool adjust_colors_put(Session* session, const AdjustColorsFields& f)
{
    ScriptTokenSink sink(session);
    // The header states the length before any field is written, so the length constant has to
    // change together with the fields. The && chain stops at the first write that fails.
    return sink.header(kAdjustColorsToken, 0, kAdjustColorsTokenLength) &&
           adjust_put_int(sink, f.hue_shift) && adjust_put_int(sink, f.saturation) &&
           adjust_put_int(sink, f.value) && sink.word(f.using_source);
}

bool adjust_selected_put(Session* session, const AdjustSelectedFields& f)
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(kAdjustSelectedColorsToken, 0, kAdjustSelectedColorsTokenLength);
    // Once a write has failed, ok stays false and the remaining values are not attempted.
    for (int32_t v : f.values)
        ok = ok && adjust_put_int(sink, v);
    return ok && sink.put(&f.color, sizeof f.color, kItemRgb32) && sink.word(f.using_source);
}

// Reads the payload that follows an already read header. *position is taken before the payload is
// touched, so it marks the first field, and the describe case adds field offsets to it. On false
// the fields may be partly filled and must not be used.
bool adjust_colors_read(Session* session, const ScriptToken& header, AdjustColorsFields* f, int32_t* position)
{
    *position = session_tell(session);
    // A token of another length cannot have this layout, so its payload is skipped as a whole and
    // no field is taken from it.
    if (header.length != kAdjustColorsTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kAdjustColorsTokenLength> payload;
    // The items have to be taken in the order adjust_colors_put writes them; whole() is asked
    // last, once every field has been taken.
    return payload.read(session, header) && payload.reader.item(kItemInt32, &f->hue_shift, 4) &&
           payload.reader.item(kItemInt32, &f->saturation, 4) &&
           payload.reader.item(kItemInt32, &f->value, 4) &&
           payload.reader.item(kItemWords16, &f->using_source, 2) && payload.whole();
}

bool adjust_selected_read(Session* session, const ScriptToken& header, AdjustSelectedFields* f,
                          int32_t* position)
{
    *position = session_tell(session);
    if (header.length != kAdjustSelectedColorsTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kAdjustSelectedColorsTokenLength> payload;
    // The nine values are one run of 36 bytes of the same kind, so a single item call fills the
    // array.
    if (!payload.read(session, header) || !payload.reader.item(kItemInt32, f->values, sizeof f->values))
        return false;
    return payload.reader.item(kItemRgb32, &f->color, 4) &&
           payload.reader.item(kItemWords16, &f->using_source, 2) && payload.whole();
}

// The slider ranges of the dialogs: what a replay may set.
double adjust_hue_in_range(int32_t v)
{
    // A token can hold any 32-bit value, so the clamp is done in 16.16 before the conversion to
    // the real number the settings keep.
    return adjust_from_fixed(std::clamp(v, -kAdjustHueShiftLimit, kAdjustHueShiftLimit));
}

double adjust_amount_in_range(int32_t v)
{
    return adjust_from_fixed(std::clamp(v, -kAdjustSaturationLimit, kAdjustSaturationLimit));
}

// For values that cannot be negative. The caller gives the top: 131072 (2.0) for an extent, 65536
// (1.0) for a feather.
double adjust_unit_in_range(int32_t v, int32_t maximum)
{
    return adjust_from_fixed(std::clamp(v, 0, maximum));
}

// Reads "using", h, s and v in that fixed order, each call carrying on from the shared text
// cursor. The token is written only after the end of the line has been accepted, so a bad line
// leaves no partial token.
bool adjust_colors_parse(Session* session, const char** text)
{
    double h = 0.0, s = 0.0, v = 0.0;
    AdjustColorsFields f;
    if (!script_parse_short(text, "using", &f.using_source, 0, 7) ||
        !script_parse_double(text, "h", &h, -0.5, 0.5) ||
        !script_parse_double(text, "s", &s, -kAdjustTextSaturationLimit, kAdjustTextSaturationLimit) ||
        !script_parse_double(text, "v", &v, -kAdjustTextSaturationLimit, kAdjustTextSaturationLimit) ||
        !script_parse_end_of_line(text))
        return false;
    f.hue_shift = adjust_to_fixed(h);
    f.saturation = adjust_to_fixed(s);
    f.value = adjust_to_fixed(v);
    return adjust_colors_put(session, f);
}

bool adjust_selected_parse(Session* session, const char** text)
{
    // Row i fills values[i], so the row order is both the word order of the text and the stored
    // order. hf goes to values[3], which replay takes as the hue extent, and he to values[4], the
    // hue feather; the s and v pairs follow the same pattern.
    static constexpr struct {
        const char* name;
        double minimum, maximum;
    } kFields[9] = {
        {"h", -0.5, 0.5}, {"s", -1.4, 1.4}, {"v", -1.4, 1.4}, {"hf", 0.0, 2.0}, {"he", 0.0, 1.0},
        {"sf", 0.0, 2.0}, {"se", 0.0, 1.0}, {"vf", 0.0, 2.0}, {"ve", 0.0, 1.0},
    };
    AdjustSelectedFields f;
    if (!script_parse_short(text, "using", &f.using_source, 0, 255))
        return false;
    for (int i = 0; i < 9; ++i) {
        double value = 0.0;
        if (!script_parse_double(text, kFields[i].name, &value, kFields[i].minimum, kFields[i].maximum))
            return false;
        f.values[i] = adjust_to_fixed(value);
    }
    // Read as shorts because that is what the parser fills; the 0 to 255 limits keep each one
    // within its byte when they are packed below.
    int16_t red = 0, green = 0, blue = 0;
    if (!script_parse_short(text, "red", &red, 0, 255) ||
        !script_parse_short(text, "green", &green, 0, 255) ||
        !script_parse_short(text, "blue", &blue, 0, 255) || !script_parse_end_of_line(text))
        return false;
    // Red 255, green 128, blue 0 gives 0x00FF8000.
    f.color = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return adjust_selected_put(session, f);
}

bool adjust_colors_print(const AdjustColorsFields& f)
{
    char line[128];
    // The words must stay in the order adjust_colors_parse expects. Five decimals are enough to
    // get the stored integer back: rounding is off by at most 0.000005, less than half of a
    // 1/65536 step (about 0.0000076).
    std::snprintf(line, sizeof line, "adjust_colors using %d h %10.5f s %10.5f v %10.5f\n", f.using_source,
                  adjust_from_fixed(f.hue_shift), adjust_from_fixed(f.saturation),
                  adjust_from_fixed(f.value));
    return print_text(line);
}

bool adjust_selected_print(const AdjustSelectedFields& f)
{
    double v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = adjust_from_fixed(f.values[i]);
    char line[320];
    // The colour is split into three decimal bytes, matching the red, green and blue words the
    // parser packs again; the masks drop whatever the top byte holds.
    std::snprintf(
        line, sizeof line,
        "adjust_selected_colors using %d h %5.3f s %5.3f v %5.3f hf %5.3f he %5.3f sf %5.3f se %5.3f "
        "vf %5.3f ve %5.3f red %d green %d blue %d\n",
        f.using_source, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], int((f.color >> 16) & 0xFF),
        int((f.color >> 8) & 0xFF), int(f.color & 0xFF));
    return print_text(line);
}

// Both tokens begin with hue shift, saturation and value at 0, 4 and 8 bytes, so one helper
// describes them for either command.
void adjust_describe_amounts(int32_t position)
{
    describe_param_slider(kAdjustHueShiftParam, position, -kAdjustHueShiftLimit, kAdjustHueShiftLimit,
                          kAdjustStepFine, kAdjustDisplayDecimals);
    describe_param_slider(kAdjustSaturationParam, position + 4, -kAdjustSaturationLimit,
                          kAdjustSaturationLimit, kAdjustStepCoarse, kAdjustDisplayDecimals);
    describe_param_slider(kAdjustValueParam, position + 8, -kAdjustSaturationLimit, kAdjustSaturationLimit,
                          kAdjustStepCoarse, kAdjustDisplayDecimals);
}

} // namespace

// Writes the current settings as a token. The values go through the same rounding as parsed text,
// and a failed write is ignored.
void adjust_colors_record()
{
    const AdjustColorsSettings& s = adjust_colors_settings();
    (void)adjust_colors_put(nullptr,
                            AdjustColorsFields{adjust_to_fixed(s.hue_shift), adjust_to_fixed(s.saturation),
                                               adjust_to_fixed(s.value), s.using_source});
}

void adjust_selected_colors_record()
{
    const AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
    AdjustSelectedFields f;
    // Listed in the index order of AdjustSelectedFields::values, which the replay case unpacks by
    // number.
    const double values[9] = {s.hue_shift,          s.saturation,       s.value,
                              s.hue_extent,         s.hue_feather,      s.saturation_extent,
                              s.saturation_feather, s.lightness_extent, s.lightness_feather};
    for (int i = 0; i < 9; ++i)
        f.values[i] = adjust_to_fixed(values[i]);
    f.color = s.selection_color & 0x00FFFFFFu;
    f.using_source = s.using_source;
    (void)adjust_selected_put(nullptr, f);
}

// One handler for all script operations. The header is dereferenced only for printing, executing
// and describing; registering and parsing do not use it. An operation without a case returns 1.
uint8_t adjust_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                              ScriptContext context, int16_t)
{
    AdjustColorsFields f;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("adjust_colors", adjust_colors_command);
        register_script_token(kAdjustColorsToken, adjust_colors_command, kAdjustColorsTokenFlags);
        return 1;
    case kScriptOpParseText:
        return adjust_colors_parse(session, context.text);
    case kScriptOpPrintText:
        return adjust_colors_read(session, *header, &f, &position) && adjust_colors_print(f);
    case kScriptOpExecute: {
        if (!adjust_colors_read(session, *header, &f, &position))
            return 0;
        AdjustColorsSettings& s = adjust_colors_settings();
        // adjust_colors is given only a flag, so the values reach it through the shared settings
        // and have to be stored before the call. They stay there afterwards and replace what the
        // user had set.
        s.hue_shift = adjust_hue_in_range(f.hue_shift);
        s.saturation = adjust_amount_in_range(f.saturation);
        s.value = adjust_amount_in_range(f.value);
        s.using_source = f.using_source;
        adjust_colors(1);
        return 1;
    }
    case kScriptOpDescribe:
        // The field values are not used here; the read checks the token and supplies the position.
        if (!adjust_colors_read(session, *header, &f, &position))
            return 0;
        adjust_describe_amounts(position);
        describe_param_menu_choice(kMenuAdjustColorsUsing, position + kAdjustColorsUsingOffset, 0);
        return 1;
    }
    return 1;
}

uint8_t adjust_selected_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    AdjustSelectedFields f;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("adjust_selected_colors", adjust_selected_colors_command);
        // Token 111 is registered with the flags constant of token 110, so a change to that
        // constant affects both commands.
        register_script_token(kAdjustSelectedColorsToken, adjust_selected_colors_command,
                              kAdjustColorsTokenFlags);
        return 1;
    case kScriptOpParseText:
        return adjust_selected_parse(session, context.text);
    case kScriptOpPrintText:
        return adjust_selected_read(session, *header, &f, &position) && adjust_selected_print(f);
    case kScriptOpExecute: {
        if (!adjust_selected_read(session, *header, &f, &position))
            return 0;
        AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
        // The indices follow the stored order: three amounts, then an extent and a feather for
        // hue, saturation and lightness in turn.
        s.hue_shift = adjust_hue_in_range(f.values[0]);
        s.saturation = adjust_amount_in_range(f.values[1]);
        s.value = adjust_amount_in_range(f.values[2]);
        s.hue_extent = adjust_unit_in_range(f.values[3], 2 * 65536);
        s.hue_feather = adjust_unit_in_range(f.values[4], 65536);
        s.saturation_extent = adjust_unit_in_range(f.values[5], 2 * 65536);
        s.saturation_feather = adjust_unit_in_range(f.values[6], 65536);
        s.lightness_extent = adjust_unit_in_range(f.values[7], 2 * 65536);
        s.lightness_feather = adjust_unit_in_range(f.values[8], 65536);
        // Clears the top byte, so the setting holds a plain 24-bit colour whatever the token
        // carried.
        s.selection_color = f.color & 0x00FFFFFFu;
        s.using_source = f.using_source;
        adjust_selected_colors(1);
        return 1;
    }
    case kScriptOpDescribe:
        if (!adjust_selected_read(session, *header, &f, &position))
            return 0;
        adjust_describe_amounts(position);
        // The six values follow the three amounts: i = 0 is parameter 214 at byte 12 and i = 5 is
        // parameter 219 at byte 32, which ends just before the colour at 36.
        for (int16_t i = 0; i < 6; ++i)
            describe_param_slider(int16_t(kAdjustFirstWeightParam + i), position + 12 + 4 * i, 0, 65536,
                                  kAdjustStepFine, kAdjustDisplayDecimals);
        describe_param_long(kAdjustColorParam, position + kAdjustSelectedColorOffset);
        describe_param_menu_choice(kMenuAdjustColorsUsing, position + kAdjustSelectedUsingOffset, 0);
        return 1;
    }
    return 1;
}
