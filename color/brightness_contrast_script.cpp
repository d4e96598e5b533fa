// The script command "brightness_contrast" (token 67): brightness and
// contrast as two big-endian 16.16 values.
#include <cstdio>

#include "color/brightness_contrast.h"
#include "platform/okt_fixmath.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

constexpr int16_t kSliderDisplayKind = 2;

// In stored order: brightness at byte 0 of the payload, contrast at byte 4.
struct BrightnessContrastFields {
    OktFixed brightness = 0;
    OktFixed contrast = 0;
};

// Used for recording, with a null session, and for parsed text, with the caller's session, so both
// give the same token. The first failed write stops the rest.
bool bc_put_token(Session* session, const BrightnessContrastFields& fields)
{
    ScriptTokenSink sink(session);
    return sink.header(kBrightnessContrastToken, 0, kBrightnessContrastTokenLength) &&
           sink.put(&fields.brightness, sizeof fields.brightness, kItemInt32) &&
           sink.put(&fields.contrast, sizeof fields.contrast, kItemInt32);
}

// Expects the header to have been read already. *position is the start of the payload, from which
// the describe case counts. After false the fields may be only partly set.
bool bc_read_token(Session* session, const ScriptToken& header, BrightnessContrastFields* fields,
                   int32_t* position)
{
    *position = session_tell(session);
    // With any other length the two values cannot be located, so the payload is skipped and the
    // token refused.
    if (header.length != kBrightnessContrastTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kBrightnessContrastTokenLength> payload;
    return payload.read(session, header) &&
           payload.reader.item(kItemInt32, &fields->brightness, sizeof fields->brightness) &&
           payload.reader.item(kItemInt32, &fields->contrast, sizeof fields->contrast) && payload.whole();
}

// One value of the text form: a real, stored as x x 65536 rounded to the
// nearest, so that every printed value reads back as the value it was
// printed from (negative ones too). What no slider could reach is held to
// the sliders' range.
bool bc_parse_value(const char** cursor, const char* name, OktFixed* out)
{
    // 90832 / 65536, about 1.38599, so the text form and the sliders share one constant.
    constexpr double kLimit = kBrightnessContrastLimit / 65536.0;
    return script_parse_fixed(cursor, name, out, -kLimit, kLimit);
}

} // namespace

// A failed write is ignored; the change to the picture has already been made by then.
void record_brightness_contrast(OktFixed brightness, OktFixed contrast)
{
    (void)bc_put_token(nullptr, BrightnessContrastFields{brightness, contrast});
}

// One handler for every script operation. Printing, executing and describing read the token
// through *header, while registering and parsing leave it alone. Operations without a case return
// 1.
uint8_t brightness_contrast_command(ScriptOp operation, Session* session, ScriptToken* header,
                                    ScriptContext context, int16_t)
{
    BrightnessContrastFields fields;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("brightness_contrast", brightness_contrast_command);
        register_script_token(kBrightnessContrastToken, brightness_contrast_command,
                              kBrightnessContrastTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The words must come as brightness, then contrast. The token is written last, so a line
        // that fails to parse writes nothing.
        return bc_parse_value(context.text, "brightness", &fields.brightness) &&
               bc_parse_value(context.text, "contrast", &fields.contrast) &&
               script_parse_end_of_line(context.text) && bc_put_token(session, fields);
    case kScriptOpPrintText: {
        if (!bc_read_token(session, *header, &fields, &position))
            return 0;
        char line[96];
        // Five decimals pin down the stored integer: the rounding error of at most 0.000005 is
        // below half of a 1/65536 step.
        std::snprintf(line, sizeof line, "brightness_contrast brightness %7.5f contrast %7.5f\n",
                      fields.brightness / 65536.0, fields.contrast / 65536.0);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!bc_read_token(session, *header, &fields, &position))
            return 0;
        // The pointers refer to locals, which last for the whole call. The dialog function returns
        // nothing, so the handler reports 1 even if the run was cancelled or no document was open.
        brightness_contrast_dialog(1, &fields.brightness, &fields.contrast);
        return 1;
    case kScriptOpDescribe:
        // Only the position is used afterwards; the read also makes sure the token has the
        // expected length.
        if (!bc_read_token(session, *header, &fields, &position))
            return 0;
        describe_param_slider(kBrightnessParamLabel, position, -kBrightnessContrastLimit,
                              kBrightnessContrastLimit, OktFixRatio(1, 50), kSliderDisplayKind);
        // Contrast lies four bytes on, after the 32-bit brightness.
        describe_param_slider(kContrastParamLabel, position + 4, -kBrightnessContrastLimit,
                              kBrightnessContrastLimit, OktFixRatio(1, 50), kSliderDisplayKind);
        return 1;
    }
    return 1;
}
