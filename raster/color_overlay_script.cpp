// The script command "color_overlay" (token 18): opacity, using and model.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "raster/color_overlay.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Converts the overlay command between its text line, its stored token and a live run.
// script_color_overlay is the single entry for all operations: parsing writes a token through
// overlay_put_token, while printing, executing and describing first read one back through
// overlay_read_token. The order opacity, using, model is shared by the writer, the reader and the
// offsets given to the describe calls, so a change to one has to be made in all of them.
constexpr int32_t kOverlayUsingOffset = 12; // stored bytes before "using": the 12-byte real
// The 12 bytes of the real plus the 2-byte using word.
constexpr int32_t kOverlayModelOffset = 14;
constexpr double kOverlayOpacityStep = 0.01;

// Holds a command while it is parsed or read, so a bad line or token leaves the shared settings as
// they were.
struct OverlayFields {
    double opacity = 0.0;
    int16_t using_source = 0;
    int16_t model = 0;
};

bool overlay_put_token(Session* session, const OverlayFields& fields)
{
    ScriptTokenSink sink(session);
    return sink.header(kColorOverlayToken, 0, kColorOverlayTokenLength) &&
           sink.put(&fields.opacity, sizeof fields.opacity, kItemDouble) && sink.word(fields.using_source) &&
           sink.word(fields.model);
}

// The position is noted before the payload is read, since the describe offsets count from its
// start. A token of unexpected length is refused, but its payload is still skipped so that the
// session stands at the next token.
bool overlay_read_token(Session* session, const ScriptToken& header, OverlayFields* fields, int32_t* position)
{
    *position = session_tell(session);
    if (header.length != kColorOverlayTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kColorOverlayTokenLength> payload;
    return payload.read(session, header) &&
           payload.reader.item(kItemDouble, &fields->opacity, sizeof fields->opacity) &&
           payload.reader.item(kItemWords16, &fields->using_source, sizeof fields->using_source) &&
           payload.reader.item(kItemWords16, &fields->model, sizeof fields->model) && payload.whole();
}

} // namespace

void record_color_overlay()
{
    const ColorOverlaySettings& settings = color_overlay_settings();
    (void)overlay_put_token(nullptr, OverlayFields{settings.opacity, settings.using_source, settings.model});
}

uint8_t script_color_overlay(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    OverlayFields fields;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("color_overlay", script_color_overlay);
        register_script_token(kColorOverlayToken, script_color_overlay, kColorOverlayTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The chain stops at the first field that fails, so a token is written only after the
        // whole line has been accepted, with the fields in this fixed order.
        return script_parse_double(context.text, "opacity", &fields.opacity, 0.0, 1.0) &&
               script_parse_short(context.text, "using", &fields.using_source, kOverlayUniform,
                                  kOverlayNothing) &&
               script_parse_short(context.text, "model", &fields.model, kOverlayTableBlend,
                                  kOverlayDithered) &&
               script_parse_end_of_line(context.text) && overlay_put_token(session, fields);
    case kScriptOpPrintText: {
        if (!overlay_read_token(session, *header, &fields, &position))
            return 0;
        char line[96];
        std::snprintf(line, sizeof line, "color_overlay opacity %8.5f using %d model %d\n", fields.opacity,
                      fields.using_source, fields.model);
        return print_text(line);
    }
    case kScriptOpExecute: {
        // An opacity that is no number is refused; the rest is held to what
        // the dialog offers.
        if (!overlay_read_token(session, *header, &fields, &position) || !std::isfinite(fields.opacity))
            return 0;
        ColorOverlaySettings& settings = color_overlay_settings();
        // The finite test above has to come first, because std::clamp would let a NaN through.
        settings.opacity = std::clamp(fields.opacity, -1.0, 1.0);
        // Not limited here, as the highest valid channel depends on the document. A source that
        // names nothing makes the render stop, and no step is kept.
        settings.using_source = fields.using_source;
        // A stored model of 7 becomes 1 and one of -3 becomes 0.
        settings.model = std::clamp<int16_t>(fields.model, kOverlayTableBlend, kOverlayDithered);
        color_overlay_dialog(1);
        return 1;
    }
    case kScriptOpDescribe:
        if (!overlay_read_token(session, *header, &fields, &position))
            return 0;
        // The real lies at the start of the payload, with using 12 bytes and model 14 bytes
        // further on.
        describe_param_double(kColorOverlayOpacityParam, position, 0.0, 1.0, kOverlayOpacityStep, 0);
        describe_param_menu_choice(kMenuColorOverlayUsing, position + kOverlayUsingOffset, 0);
        describe_param_short(kColorOverlayModelParam, position + kOverlayModelOffset, 2);
        return 1;
    }
    return 1;
}
