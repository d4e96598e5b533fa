// The script command "create_drop_shadow" (token 130): the seven settings
// as i16 x offset, i16 y offset, i16 collapse, u16 opacity, f32 radius,
// f32 angle, f32 thinness, big-endian.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "layers/selection_state.h"
#include "media/drop_shadow.h"
#include "raster/picture.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "toolkit/be_io.h"

namespace {

// Carries the settings between three forms: the text line, the 20-byte token payload and the live
// struct. script_create_drop_shadow picks the path: parsing turns a line into a token, printing
// turns a token into a line, and executing reads a token, stores it as the process-wide settings
// and runs drop_shadow_apply. The payload layout is shared by drop_shadow_payload,
// drop_shadow_from_payload and the describe branch, so a change to one must be made in all three.
constexpr size_t kDropShadowPayloadSize = size_t(kDropShadowTokenLength - kScriptTokenHeaderSize);
constexpr int16_t kBadNumberError = 7;

void store_float(uint8_t* at, float value)
{
    // The float's bit pattern is stored as a 32-bit integer, so load_float gets back exactly the
    // same value.
    store_be32(at, std::bit_cast<uint32_t>(value));
}

float load_float(const uint8_t* at)
{
    return std::bit_cast<float>(load_be32(at));
}

bool put_drop_shadow_token(Session* session, const DropShadowSettings& settings)
{
    const std::vector<uint8_t> payload = drop_shadow_payload(settings);
    ScriptTokenSink sink(session);
    // The declared length counts the header too: 28 bytes, of which the payload is 20. If the
    // header fails, no payload is written.
    return sink.header(kDropShadowToken, 0, kDropShadowTokenLength) &&
           sink.put(payload.data(), int32_t(payload.size()), kItemBytes);
}

bool read_drop_shadow_token(Session* session, const ScriptToken& header, DropShadowSettings* settings,
                            int32_t* position)
{
    *position = session_tell(session);
    // A token of another length is stepped over, so that the session is not left in the middle of
    // its payload. *position was taken before any payload was read and marks the first payload
    // byte, which the describe branch relies on.
    if (header.length != kDropShadowTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kDropShadowTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    return drop_shadow_from_payload(payload.bytes, size_t(payload.size), settings);
}

bool parse_real(const char** cursor, const char* name, double minimum, double maximum, double* out)
{
    if (!script_parse_double(cursor, name, out, minimum, maximum))
        return false;
    // This test has to come before the clamp, because a NaN compares false with both limits and
    // would not be caught there.
    if (!std::isfinite(*out)) {
        script_parse_fail(kBadNumberError);
        return false;
    }
    *out = std::clamp(*out, minimum, maximum);
    return true;
}

bool parse_drop_shadow_line(const char** cursor, DropShadowSettings* out)
{
    DropShadowSettings s;
    // The offsets are read as 32-bit numbers and then held to the range, so
    // that a value beyond 16 bits is held rather than wrapped.
    int32_t dx = 0, dy = 0, collapse = 0;
    double opacity = 0.0, radius = 0.0, angle = 0.0, thinness = 0.0;
    // The chain reads the words in exactly this order and stops at the first failure. It has to
    // match the order in which drop_shadow_text_line prints them, or printed scripts would not
    // parse again.
    if (!script_parse_long(cursor, "dx", &dx, -kDropShadowOffsetLimit, kDropShadowOffsetLimit) ||
        !script_parse_long(cursor, "dy", &dy, -kDropShadowOffsetLimit, kDropShadowOffsetLimit) ||
        !script_parse_long(cursor, "collapse", &collapse, 0, 1) ||
        !parse_real(cursor, "opacity", 0.0, 1.0, &opacity) ||
        !parse_real(cursor, "radius", 0.0, kDropShadowRadiusMax, &radius) ||
        !parse_real(cursor, "angle", 0.0, kDropShadowAngleMax, &angle) ||
        !parse_real(cursor, "thinness", kDropShadowThinnessMin, 1.0, &thinness) ||
        !script_parse_end_of_line(cursor))
        return false;
    s.x_offset = int16_t(dx);
    s.y_offset = int16_t(dy);
    s.collapse = uint8_t(collapse);
    // An opacity of 0.625 gives 40960, while 1.0 gives 65536, which does not fit in 16 bits and is
    // held at 65535. Printing divides by the same 65536, so 65535 prints as 1.000 and parses back
    // to 65535.
    s.opacity = uint16_t(std::min<long>(std::lround(opacity * 65536.0), 65535));
    s.radius = float(radius);
    s.angle = float(angle);
    s.thinness = float(thinness);
    *out = s;
    return true;
}

// Stores the settings and shadows the front picture's current layer.
bool execute_drop_shadow(const DropShadowSettings& settings)
{
    // The settings are stored first because drop_shadow_make and record_create_drop_shadow read
    // them from there, not from a parameter. They stay changed even if no shadow can be made.
    drop_shadow_settings() = settings;
    DocumentRecord* document = front_document();
    if (document == nullptr || !doc_has_current_floater(document))
        return false;
    if (!drop_shadow_apply(document->current_floater, true))
        return false;
    // A replayed command is recorded as well, just like one from the menu, but only once it has
    // succeeded.
    record_create_drop_shadow();
    return true;
}

} // namespace

std::vector<uint8_t> drop_shadow_payload(const DropShadowSettings& settings)
{
    std::vector<uint8_t> bytes(kDropShadowPayloadSize);
    // Negative offsets travel as their 16-bit pattern: -3 is stored as 0xFFFD, and the cast to
    // int16_t on reading makes it -3 again.
    store_be16(&bytes[0], uint16_t(settings.x_offset));
    store_be16(&bytes[2], uint16_t(settings.y_offset));
    // Collapse is one byte in the struct but takes two in the payload, which keeps the later
    // fields at their offsets.
    store_be16(&bytes[4], uint16_t(settings.collapse));
    store_be16(&bytes[6], settings.opacity);
    store_float(&bytes[8], settings.radius);
    store_float(&bytes[12], settings.angle);
    store_float(&bytes[16], settings.thinness);
    return bytes;
}

bool drop_shadow_from_payload(const uint8_t* bytes, size_t size, DropShadowSettings* out)
{
    // The size must match exactly; shorter and longer payloads are both refused, and *out stays
    // untouched on every failure.
    if (bytes == nullptr || size != kDropShadowPayloadSize)
        return false;
    DropShadowSettings s;
    s.x_offset = int16_t(load_be16(&bytes[0]));
    s.y_offset = int16_t(load_be16(&bytes[2]));
    // Kept at 16 bits until it has been checked: narrowed to a byte first, 256 would turn into 0
    // and pass.
    const auto collapse = int16_t(load_be16(&bytes[4]));
    s.opacity = load_be16(&bytes[6]);
    s.radius = load_float(&bytes[8]);
    s.angle = load_float(&bytes[12]);
    s.thinness = load_float(&bytes[16]);
    // A damaged token is refused rather than blurred by values no dialog
    // or text line can make.
    if (collapse < 0 || collapse > 1 || !std::isfinite(s.radius) || !std::isfinite(s.angle) ||
        !std::isfinite(s.thinness) || s.radius < 0.0f || s.radius > float(kDropShadowRadiusMax) ||
        s.thinness < float(kDropShadowThinnessMin) || s.thinness > 1.0f)
        return false;
    s.collapse = uint8_t(collapse);
    *out = s;
    return true;
}

std::string drop_shadow_text_line(const DropShadowSettings& s)
{
    char line[200];
    // The values are rounded to the printed decimals, so a line that is printed and parsed again
    // can differ slightly from its token: an angle of 2.0944 prints as 2.09.
    std::snprintf(line, sizeof line,
                  "create_drop_shadow dx %d dy %d collapse %d opacity %5.3f radius %6.3f angle %7.2f "
                  "thinness %5.3f\n",
                  s.x_offset, s.y_offset, int(s.collapse), s.opacity / 65536.0, double(s.radius),
                  double(s.angle), double(s.thinness));
    return line;
}

void record_create_drop_shadow()
{
    (void)put_drop_shadow_token(nullptr, drop_shadow_settings());
}

uint8_t script_create_drop_shadow(ScriptOp operation, Session* session, ScriptToken* header,
                                  ScriptContext context, int16_t)
{
    DropShadowSettings settings;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        // The keyword and the token share this one handler; the operation tells it which form it
        // is given.
        register_script_keyword("create_drop_shadow", script_create_drop_shadow);
        register_script_token(kDropShadowToken, script_create_drop_shadow, kDropShadowTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The token is written only if the whole line parsed, so a bad line adds nothing to the
        // session.
        return parse_drop_shadow_line(context.text, &settings) && put_drop_shadow_token(session, settings);
    case kScriptOpPrintText:
        return read_drop_shadow_token(session, *header, &settings, &position) &&
               print_text(drop_shadow_text_line(settings).c_str());
    case kScriptOpExecute:
        return read_drop_shadow_token(session, *header, &settings, &position) &&
               execute_drop_shadow(settings);
    case kScriptOpDescribe: {
        if (!read_drop_shadow_token(session, *header, &settings, &position))
            return 0;
        // The labels run from 259 for dx to 265 for thinness, in payload order, and the numbers
        // added to position are the byte offsets used by drop_shadow_payload.
        int16_t label = kDropShadowParamLabelFirst;
        describe_param_short_range(label++, position, -kDropShadowOffsetLimit, kDropShadowOffsetLimit);
        describe_param_short_range(label++, position + 2, -kDropShadowOffsetLimit, kDropShadowOffsetLimit);
        describe_param_checkbox(label++, position + 4);
        describe_param_ushort_range(label++, position + 6, 0, 0xFFFF, 655, 1);
        describe_param_float(label++, position + 8, 0.0f, float(kDropShadowRadiusMax));
        describe_param_float(label++, position + 12, 0.0f, float(kDropShadowAngleMax));
        describe_param_float(label, position + 16, float(kDropShadowThinnessMin), 1.0f);
        return 1;
    }
    }
    // An operation not handled above does nothing and counts as success.
    return 1;
}
