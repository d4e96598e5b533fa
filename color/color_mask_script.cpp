// The script commands "color_mask" and "color_select" (token 109): the six
// extents and feathers, the selection colour and invert.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "color/color_mask.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"

namespace {

// 1.0 in 16.16 fixed point, the form in which the token stores the extents and feathers.
constexpr int32_t kMaskFixedOne = 0x10000;
constexpr int32_t kMaskExtentMax = 2 * kMaskFixedOne;
constexpr int32_t kMaskSliderStep = kMaskFixedOne / 256;
constexpr int16_t kMaskSliderDisplay = 2; // two decimals
// Describe adds this to the payload's start. Six values of four bytes fill offsets 0 to 23, so the
// colour starts at 24 and, being four bytes itself, puts invert at 28. A change to the order or
// size of the items has to change both offsets.
constexpr int32_t kMaskColorOffset = 24;  // after the six 16.16 values
constexpr int32_t kMaskInvertOffset = 28;

// The token's items in their stored order.
struct ColorMaskFields {
    // Even indexes are extents and odd ones feathers. The parser and store_fields pick the upper
    // limit from that parity, so the order cannot change without them.
    OktFixed values[6] = {}; // hue extent, feather, saturation extent, feather, lightness extent, feather
    uint32_t color = 0;
    int16_t invert = 0;
};

// The && chain stops at the first item that fails. The items must go out in the order in which
// color_mask_read_token takes them back.
bool color_mask_put_token(Session* session, uint16_t aux, const ColorMaskFields& fields)
{
    ScriptTokenSink sink(session);
    return sink.header(kColorMaskToken, aux, kColorMaskTokenLength) &&
           sink.put(fields.values, sizeof fields.values, kItemInt32) &&
           sink.put(&fields.color, sizeof fields.color, kItemRgb32) && sink.word(fields.invert);
}

// Sets the position before any of the payload is read, because Describe turns it into the address
// of each parameter.
bool color_mask_read_token(Session* session, const ScriptToken& header, ColorMaskFields* fields,
                           int32_t* position)
{
    *position = session_tell(session);
    // A token of another length is skipped whole and not partly read, so the fields keep their
    // defaults and the caller gets false.
    if (header.length != kColorMaskTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kColorMaskTokenLength> payload;
    return payload.read(session, header) &&
           payload.reader.item(kItemInt32, fields->values, sizeof fields->values) &&
           payload.reader.item(kItemRgb32, &fields->color, sizeof fields->color) &&
           payload.reader.item(kItemWords16, &fields->invert, sizeof fields->invert) && payload.whole();
}

OktFixed fixed_of(double value)
{
    // Rounds to the nearest step where a plain cast would truncate: 0.5 gives 32768.
    return OktFixed(std::lround(value * 65536.0));
}

ColorMaskFields fields_from_settings()
{
    const ColorMaskSettings& s = color_mask_settings();
    ColorMaskFields fields;
    const double values[6] = {s.hue_extent,  s.hue_feather,  s.sat_extent,
                              s.sat_feather, s.light_extent, s.light_feather};
    for (int i = 0; i < 6; ++i)
        fields.values[i] = fixed_of(values[i]);
    fields.color = s.color & 0x00FFFFFFu;
    fields.invert = s.invert ? 1 : 0;
    return fields;
}

// A token from anywhere is held to what the dialog offers: extents 0..2,
// feathers 0..1.
void store_fields(const ColorMaskFields& fields)
{
    ColorMaskSettings& s = color_mask_settings();
    double* targets[6] = {&s.hue_extent,  &s.hue_feather,  &s.sat_extent,
                          &s.sat_feather, &s.light_extent, &s.light_feather};
    for (int i = 0; i < 6; ++i) {
        // A stored 3.0 (0x30000) becomes 2.0 at index 0 but 1.0 at index 1, and a negative value
        // becomes 0.
        const int32_t limit = i % 2 == 0 ? kMaskExtentMax : kMaskFixedOne;
        *targets[i] = double(std::clamp<int32_t>(fields.values[i], 0, limit)) / 65536.0;
    }
    s.color = fields.color & 0x00FFFFFFu;
    s.invert = fields.invert != 0;
}

bool parse_color_mask_line(const char** text, ColorMaskFields* fields)
{
    // The key "hf" fills values[0], the hue extent, and "he" fills values[1], the feather; the
    // other pairs follow suit. The print case matches keys and slots in the same way, so exported
    // text returns to the same slots.
    static constexpr const char* kNames[6] = {"hf", "he", "sf", "se", "vf", "ve"};
    for (int i = 0; i < 6; ++i) {
        const double limit = i % 2 == 0 ? 2.0 : 1.0;
        if (!script_parse_fixed(text, kNames[i], &fields->values[i], 0.0, limit))
            return false;
    }
    int16_t red = 0, green = 0, blue = 0;
    if (!script_parse_short(text, "red", &red, 0, 255) ||
        !script_parse_short(text, "green", &green, 0, 255) ||
        !script_parse_short(text, "blue", &blue, 0, 255) ||
        !script_parse_short(text, "inv", &fields->invert, 0, 255))
        return false;
    // Red 255, green 128, blue 0 packs to 0xFF8000. The range checks above keep each part within
    // its own byte.
    fields->color = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return script_parse_end_of_line(text);
}

} // namespace

void color_mask_record(uint8_t make_selection)
{
    // The aux word is all that tells the two commands apart in the token; the payload has the same
    // layout for both.
    const uint16_t aux = make_selection ? kColorMaskTokenAuxSelect : kColorMaskTokenAuxMask;
    (void)color_mask_put_token(nullptr, aux, fields_from_settings());
}

uint8_t color_mask_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag)
{
    ColorMaskFields fields;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword_unique("color_mask", color_mask_command, kColorMaskTokenAuxMask);
        register_script_keyword_unique("color_select", color_mask_command, kColorMaskTokenAuxSelect);
        register_script_token(kColorMaskToken, color_mask_command, kColorMaskTokenFlags);
        return 1;
    case kScriptOpParseText:
        // Both keywords share this handler and are told apart by testing the flag, and later the
        // aux word, against zero. That holds only while the mask value is nonzero and the select
        // value is zero.
        return parse_color_mask_line(context.text, &fields) &&
               color_mask_put_token(
                   session, keyword_flag != 0 ? kColorMaskTokenAuxMask : kColorMaskTokenAuxSelect, fields);
    case kScriptOpPrintText: {
        if (!color_mask_read_token(session, *header, &fields, &position))
            return 0;
        double v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = double(fields.values[i]) / 65536.0;
        char line[256];
        // Five decimals are finer than one 16.16 step (about 0.000015), so a value read back with
        // rounding lands on the same step.
        std::snprintf(
            line, sizeof line,
            "%s hf %10.5f he %10.5f sf %10.5f se %10.5f vf %10.5f ve %10.5f red %d green %d blue %d "
            "inv %d\n",
            header->aux != 0 ? "color_mask" : "color_select", v[0], v[1], v[2], v[3], v[4], v[5],
            int((fields.color >> 16) & 0xFF), int((fields.color >> 8) & 0xFF), int(fields.color & 0xFF),
            int(fields.invert));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!color_mask_read_token(session, *header, &fields, &position))
            return 0;
        // The settings go in before the weights are built, and the weights before the run. The run
        // then finds its tables allocated and does not build them again; color_mask_dialog frees
        // them on return.
        store_fields(fields);
        if (!alloc_color_weights()) {
            alert_message(kColorMaskNoMemory);
            return 0;
        }
        color_mask_set_weights();
        color_mask_dialog(1, header->aux != 0 ? 0 : 1);
        return 1;
    case kScriptOpDescribe:
        if (!color_mask_read_token(session, *header, &fields, &position))
            return 0;
        // Each slider is tied to its own four bytes of the payload: index 3, the saturation
        // feather, lies at position + 12.
        for (int16_t i = 0; i < 6; ++i)
            describe_param_slider(int16_t(kColorMaskFirstSliderParam + i), position + 4 * i, 0, kMaskFixedOne,
                                  kMaskSliderStep, kMaskSliderDisplay);
        describe_param_long(kColorMaskColorParam, position + kMaskColorOffset);
        describe_param_checkbox(kColorMaskInvertParam, position + kMaskInvertOffset);
        return 1;
    }
    return 1;
}
