// media/impasto_commands.cpp: Clear Impasto, the visible byte, and the
// script commands clear_impasto, impasto_toggle and impasto_lighting.
#include "media/impasto_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/bare_command.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Clears the relief depth of the current layer or canvas as one undo step, switches the display of
// impasto, and moves the lighting values between the picture's settings, script tokens and script
// text. Each script handler switches on the requested operation. Parsing text writes a token,
// while printing, executing and describing first read that token back through one checked reader.
// Recording uses the same token writers as parsing, so the field order in a writer, its reader and
// the describe offsets must change together. The work is done on the front picture, and drawing is
// refreshed only after its data has changed.
constexpr int32_t kLightingLengthMax =
    kScriptTokenHeaderSize + kImpastoLightingFixedBytes + kLightCapacity * kImpastoLightingLightBytes;
// The header plus the single 16-bit visible word that put_toggle writes.
constexpr int32_t kToggleLength = kScriptTokenHeaderSize + 2;

// Parameter labels (string list 24).
constexpr int16_t kLabelAmount = 27;
constexpr int16_t kLabelConcentration = 40;
constexpr int16_t kLabelBrightness = 71;
constexpr int16_t kLabelVisible = 434;
constexpr int16_t kLabelPicture = 560;
constexpr int16_t kLabelShine = 561;
constexpr int16_t kLabelReflection = 562;
constexpr int16_t kLabelExposure = 563;
constexpr int16_t kLabelDirection = 564; // x, y, z: 564, 565, 566
constexpr int16_t kLabelColour = 567;    // red, green, blue: 567, 568, 569
// Display kinds of the describe sliders.
constexpr int16_t kShowNumber = 4;
constexpr int16_t kShowReal = 3;

// ---- Clearing

bool is_image_target(const FloaterRecord* target)
{
    return target != nullptr && target->type == kFloaterImage;
}

// Every tile of the plane that is not flat already is written flat, through
// the tile store, so that the open undo step keeps what was there.
void flatten_depth_plane(TileGrid* plane, int16_t width, int16_t height)
{
    // One tile-wide row of the plane's fill value serves every write; a narrower tile at the right
    // edge uses only its first n entries.
    uint32_t row[kTileSide];
    std::fill_n(row, kTileSide, plane->fill);
    for (int16_t r = 0; r < plane->rows; ++r) {
        for (int16_t c = 0; c < plane->columns; ++c) {
            const TileCell& cell = plane->cells[int32_t(r) * plane->columns + c];
            // A cell is skipped only if it is uniform, unshared, has no tile of its own and
            // already holds the fill value. A cell that has a tile is rewritten even if its pixels
            // happen to be flat.
            if ((cell.flags & CELL_UNIFORM) != 0 && (cell.flags & CELL_SHARED) == 0 && cell.tile == nullptr &&
                cell.value == plane->fill)
                continue;
            const int32_t x = int32_t(c) * kTileSide;
            // The last column may be cut by the plane's width: with tiles of 240 and a width of
            // 500, column 2 starts at 480 and n is 20. A column wholly past the width gives n <= 0
            // and writes nothing.
            const int32_t n = std::min<int32_t>(kTileSide, width - x);
            for (int32_t y = int32_t(r) * kTileSide;
                 y < std::min<int32_t>(int32_t(r + 1) * kTileSide, height); ++y)
                if (n > 0)
                    (void)tile_grid_put_row(plane, int16_t(y), int16_t(x), int16_t(n), row);
        }
    }
}

// ---- impasto_lighting values

bool value_finite(const ImpastoLightingValues& v)
{
    // Rejects NaN and infinity alike. The count must have been checked against the light array
    // before this is called, because the loop trusts it.
    if (!std::isfinite(v.exposure))
        return false;
    for (int i = 0; i < v.count; ++i) {
        const auto& light = v.lights[i];
        if (!std::isfinite(light.brightness))
            return false;
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(light.direction[c]) || !std::isfinite(light.color[c]))
                return false;
    }
    return true;
}

// The exact token length for a light count, header included. With the 8-byte header, two lights
// give 8 + 14 + 2 * 30 = 82.
int32_t lighting_length(int16_t count)
{
    return kScriptTokenHeaderSize + kImpastoLightingFixedBytes + int32_t(count) * kImpastoLightingLightBytes;
}

bool put_lighting(Session* session, const ImpastoLightingValues& v)
{
    // Checked before the header goes out, so a refused count writes nothing and the loop below
    // cannot run past the light array.
    if (v.count < 0 || v.count > kLightCapacity)
        return false;
    ScriptTokenSink sink(session);
    // The order is that of the payload: four weights, exposure, count. read_lighting unpacks
    // weights[0] to weights[3] in the same order.
    const int16_t weights[4] = {v.amount, v.picture, v.shine, v.reflection};
    bool ok = sink.header(kTokenImpastoLighting, 0, lighting_length(v.count)) &&
              sink.put(weights, sizeof weights, kItemWords16) && sink.put(&v.exposure, 4, kItemInt32) &&
              sink.word(v.count);
    for (int i = 0; ok && i < v.count; ++i) {
        const auto& light = v.lights[i];
        // Fields are written one by one rather than as a whole struct, which keeps padding out of
        // the token: 4 bytes of brightness, 2 of concentration and 24 of these floats make the 30
        // bytes of a light.
        const float rest[6] = {light.direction[0], light.direction[1], light.direction[2],
                               light.color[0],     light.color[1],     light.color[2]};
        ok = sink.put(&light.brightness, 4, kItemInt32) && sink.word(light.concentration) &&
             sink.put(rest, sizeof rest, kItemInt32);
    }
    return ok;
}

// Reads token 297: false for a wrong length, a count outside 0 .. 20, a
// length that does not match the count, or a float that is not finite.
bool read_lighting(Session* session, const ScriptToken& header, ImpastoLightingValues* v, int32_t* position)
{
    // The buffer is sized for a token with the full number of lights, without its header.
    ScriptTokenPayload<kLightingLengthMax - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    // The payload's position is wanted only for describing, where the sliders address values
    // inside the token; a caller that does not need it may pass null.
    if (position != nullptr)
        *position = payload.position;
    ScriptPayloadReader& r = payload.reader;
    int16_t weights[4];
    if (!r.item(kItemWords16, weights, sizeof weights) || !r.item(kItemInt32, &v->exposure, 4) ||
        !r.item(kItemWords16, &v->count, 2))
        return false;
    v->amount = weights[0];
    v->picture = weights[1];
    v->shine = weights[2];
    v->reflection = weights[3];
    // Both tests must come before the loop: the first keeps the index inside v->lights, the second
    // ties the count to the bytes present. A count of 1 needs a header length of 52, so a token of
    // 82 claiming one light is refused.
    if (v->count < 0 || v->count > kLightCapacity || header.length != lighting_length(v->count))
        return false;
    for (int i = 0; i < v->count; ++i) {
        auto& light = v->lights[i];
        float rest[6];
        if (!r.item(kItemInt32, &light.brightness, 4) || !r.item(kItemWords16, &light.concentration, 2) ||
            !r.item(kItemInt32, rest, sizeof rest))
            return false;
        std::copy(rest, rest + 3, light.direction);
        std::copy(rest + 3, rest + 6, light.color);
    }
    // On any false return *v may already be partly filled, so callers must discard it.
    return payload.whole() && value_finite(*v);
}

// The text form's percent of a 12-bit fraction, and back: each 12-bit
// value a percent prints as parses back to itself.
int16_t percent_of_fraction(int16_t fraction)
{
    // Rounds to the nearest percent: 2048 gives 50, and 1352 gives 33.008, hence 33.
    return int16_t(std::lround(double(fraction) * 100.0 / 4096.0));
}

// 33 percent gives 1351.68, stored as 1352, which prints as 33 again. Whole percents survive the
// trip because one percent spans about 41 units and rounding shifts the value by at most half a
// unit.
int16_t fraction_of_percent(int16_t percent)
{
    return int16_t(std::lround(double(percent) * 4096.0 / 100.0));
}

// Reads the head line from the cursor, then one line per light and the closing line. The token is
// written only after all of them have parsed, so a bad light line leaves no partial token behind.
bool parse_lighting_text(const char** cursor, Session* session)
{
    ImpastoLightingValues v;
    int16_t picture = 0, shine = 0, refl = 0;
    double exposure = 0.0;
    // The weights other than amount arrive as percents and go into temporaries first; amount is
    // stored as it stands.
    if (!script_parse_short(cursor, "amount", &v.amount, 0, 200) ||
        !script_parse_short(cursor, "picture", &picture, 0, 100) ||
        !script_parse_short(cursor, "shine", &shine, 0, 100) ||
        !script_parse_short(cursor, "refl", &refl, 0, 100) ||
        !script_parse_double(cursor, "exposure", &exposure, 0.0, 2.0) ||
        !script_parse_short(cursor, "nlights", &v.count, 1, kLightCapacity) ||
        !script_parse_end_of_line(cursor))
        return false;
    v.picture = fraction_of_percent(picture);
    v.shine = fraction_of_percent(shine);
    v.reflection = fraction_of_percent(refl);
    v.exposure = float(exposure);
    char line[256];
    // The line buffer is reused for each light, so its numbers are copied into v before the next
    // line is read.
    for (int i = 0; i < v.count; ++i) {
        auto& light = v.lights[i];
        const char* p = nullptr;
        double brightness = 0.0, values[6] = {};
        static const char* const kNames[6] = {"dir_x", "dir_y", "dir_z", "red", "green", "blue"};
        if (!script_read_named_line(&p, line, "light") ||
            !script_parse_double(&p, "brightness", &brightness, -1.0, 2.0) ||
            !script_parse_short(&p, "conc", &light.concentration, 0, 255))
            return false;
        // The first three names are direction parts from -1 to 1, the other three colour parts
        // from 0 to 1.
        for (int k = 0; k < 6; ++k)
            if (!script_parse_double(&p, kNames[k], &values[k], k < 3 ? -1.0 : 0.0, 1.0))
                return false;
        if (!script_parse_end_of_line(&p))
            return false;
        light.brightness = float(brightness);
        for (int c = 0; c < 3; ++c) {
            light.direction[c] = float(values[c]);
            light.color[c] = float(values[3 + c]);
        }
    }
    // The closing line is required: a block with more light lines than nlights announced fails
    // here instead of being cut short.
    const char* p = nullptr;
    if (!script_read_named_line(&p, line, "end_impasto_lighting") || !script_parse_end_of_line(&p))
        return false;
    return put_lighting(session, v);
}

// Keywords and their order must match what parse_lighting_text expects, since that parser asks for
// each name in turn. Printing stops at the first line that fails.
bool print_lighting_text(const ImpastoLightingValues& v)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "impasto_lighting amount %d picture %d shine %d refl %d exposure %6.3f nlights %d\n",
                  v.amount, percent_of_fraction(v.picture), percent_of_fraction(v.shine),
                  percent_of_fraction(v.reflection), double(v.exposure), v.count);
    if (!print_text(line))
        return false;
    for (int i = 0; i < v.count; ++i) {
        const auto& light = v.lights[i];
        std::snprintf(
            line, sizeof line,
            "light brightness %6.3f conc %d dir_x %6.3f dir_y %6.3f dir_z %6.3f red %6.3f green %6.3f "
            "blue %6.3f\n",
            double(light.brightness), light.concentration, double(light.direction[0]),
            double(light.direction[1]), double(light.direction[2]), double(light.color[0]),
            double(light.color[1]), double(light.color[2]));
        if (!print_text(line))
            return false;
    }
    return print_text("end_impasto_lighting\n");
}

// Applies a token's values to the front picture, creating no token itself.
bool execute_lighting(const ImpastoLightingValues& v)
{
    DocumentRecord* picture = front_document();
    // The settings are dereferenced just below, so a failure has to leave here before anything is
    // changed.
    if (!impasto_ensure(picture))
        return false;
    impasto_apply_lighting_values(v, picture->impasto_settings);
    // Runs after the new values are stored and before the redraw, so that both the preparation and
    // the picture use the new lights.
    picture->impasto_settings->PrepareLighting();
    redraw_front_picture();
    return true;
}

// Offsets follow the payload layout: weights at 0, 2, 4 and 6, exposure at 8. The count at 12 gets
// no slider, because changing it would no longer fit the token's length.
void describe_lighting(int32_t position, int16_t count)
{
    describe_param_short_slider(kLabelAmount, position, 1, 200, kShowNumber);
    describe_param_short_slider(kLabelPicture, position + 2, 1, 100, kShowNumber);
    describe_param_short_slider(kLabelShine, position + 4, 1, 100, kShowNumber);
    describe_param_short_slider(kLabelReflection, position + 6, 1, 100, kShowNumber);
    describe_param_float_slider(kLabelExposure, position + 8, 0.0f, 2.0f, 0.01f, kShowReal);
    // Within a light, brightness is at 0, concentration at 4, direction at 6 and colour at 18. The
    // second light starts at 14 + 30 = 44, so its green value is at 44 + 18 + 4 = 66.
    int32_t at = position + kImpastoLightingFixedBytes;
    for (int i = 0; i < count; ++i, at += kImpastoLightingLightBytes) {
        describe_param_float_slider(kLabelBrightness, at, 0.0f, 2.0f, 0.01f, kShowReal);
        describe_param_short_slider(kLabelConcentration, at + 4, 1, 100, kShowNumber);
        for (int c = 0; c < 3; ++c)
            describe_param_float_slider(int16_t(kLabelDirection + c), at + 6 + 4 * c, -1.0f, 1.0f, 0.01f,
                                        kShowReal);
        for (int c = 0; c < 3; ++c)
            describe_param_float_slider(int16_t(kLabelColour + c), at + 18 + 4 * c, 0.0f, 1.0f, 0.01f,
                                        kShowReal);
    }
}

// ---- impasto_toggle

bool put_toggle(Session* session, int16_t visible)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenImpastoToggle, 0, kToggleLength) && sink.word(visible);
}

// Reports true even when there was nothing to clear, since impasto_clear returns no result.
bool clear_routine(const CommandCall&)
{
    impasto_clear();
    return true;
}

bool ensure_routine(const CommandCall&)
{
    return impasto_ensure(front_document());
}

} // namespace

// ---- Clearing and the visible byte

void impasto_clear()
{
    DocumentRecord* picture = front_document();
    if (picture == nullptr)
        return;
    // A current layer takes precedence; the canvas is cleared only when no layer is current.
    FloaterRecord* layer = picture->current_floater;
    FloaterRecord* target = layer != nullptr ? layer : picture;
    // Leaving here, before the undo step is opened, means a target without a valid depth plane
    // gets no undo entry, change mark or recorded token.
    if (!is_image_target(target) || target->third_plane.valid == 0)
        return;
    if (target == picture) {
        // The undo step has to be open before the plane is written, as the tile store saves the
        // old tiles into it. If it cannot be opened, the plane stays as it was.
        const OktRect bounds{0, 0, picture->height, picture->width};
        if (!undo_begin_canvas_area(picture, &bounds, kClearImpastoUndoLabel))
            return;
    } else {
        // Works on a shifted copy; the layer's own bounds are not altered.
        OktRect bounds = layer->bounds;
        OktOffsetRect(&bounds, int16_t(-layer->h), int16_t(-layer->v));
        if (!undo_begin_layer_area(picture, &bounds, kClearImpastoUndoLabel))
            return;
    }
    flatten_depth_plane(&target->third_plane, target->width, target->height);
    undo_close_step();
    // A canvas clear invalidates the whole picture, a layer clear goes through the update for that
    // layer.
    if (target == picture)
        picture_invalidate_rect(picture, OktRect{0, 0, picture->height, picture->width});
    else
        update_dynamic_floaters_above(picture, layer);
    (void)set_picture_changed(&picture->changed, &kPictureChanged);
    update_menus();
    // Recorded last, so only a clear that was really carried out reaches the script.
    record_token(kTokenClearImpasto);
}

// Changes the byte and repaints, but records nothing; recording is the separate call
// record_impasto_toggle. False means only that there is no front picture.
bool impasto_set_shown(bool shown)
{
    DocumentRecord* picture = front_document();
    if (picture == nullptr)
        return false;
    const uint8_t value = shown ? 1 : 0;
    // Setting the state it already has counts as success and avoids a full repaint.
    if (picture->impasto_shown == value)
        return true;
    picture->impasto_shown = value;
    picture_invalidate_rect(picture, OktRect{0, 0, picture->height, picture->width});
    return true;
}

// ---- Values and recording

ImpastoLightingValues impasto_lighting_values(const ImpastoSettings& s)
{
    ImpastoLightingValues v;
    v.amount = s.amount;
    v.picture = s.picture;
    v.shine = s.shine;
    v.reflection = s.reflection;
    v.exposure = s.exposure;
    // Clamped because the count bounds the copy below: a stored 25 with a capacity of 20 copies 20
    // lights, and a negative count copies none.
    v.count = std::clamp<int16_t>(s.lightCount, 0, kLightCapacity);
    for (int i = 0; i < v.count; ++i) {
        v.lights[i].brightness = s.lights[i].brightness;
        v.lights[i].concentration = s.lights[i].concentration;
        std::copy(s.lights[i].direction, s.lights[i].direction + 3, v.lights[i].direction);
        std::copy(s.lights[i].color, s.lights[i].color + 3, v.lights[i].color);
    }
    return v;
}

// Lights past the new count keep their old contents. The lighting is not prepared here, so a
// caller that needs it must call PrepareLighting afterwards, as execute_lighting does.
void impasto_apply_lighting_values(const ImpastoLightingValues& v, ImpastoSettings* s)
{
    s->amount = v.amount;
    s->picture = v.picture;
    s->shine = v.shine;
    s->reflection = v.reflection;
    s->exposure = v.exposure;
    s->lightCount = std::clamp<int16_t>(v.count, 0, kLightCapacity);
    for (int i = 0; i < s->lightCount; ++i) {
        LightRecord& light = s->lights[i];
        light.reserved = 0;
        light.brightness = v.lights[i].brightness;
        light.concentration = v.lights[i].concentration;
        std::copy(v.lights[i].direction, v.lights[i].direction + 3, light.direction);
        std::copy(v.lights[i].color, v.lights[i].color + 3, light.color);
    }
}

// Writes the same token as the text parser, but with a null session. Any nonzero byte is recorded
// as 1.
void record_impasto_toggle(uint8_t visible)
{
    (void)put_toggle(nullptr, int16_t(visible != 0 ? 1 : 0));
}

// The clamp in impasto_lighting_values ensures that the count passes the check in put_lighting.
void record_impasto_lighting(const ImpastoSettings& settings)
{
    (void)put_lighting(nullptr, impasto_lighting_values(settings));
}

// ---- Script handlers

namespace {

// Has to be a constant expression, because script_clear_impasto passes it to bare_handler as a
// template argument.
constexpr BareCommand kClearImpasto{"clear_impasto", kTokenClearImpasto, kTokenNeedsPicture,
                                    "clear_impasto\n", impasto_clear};

} // namespace

uint8_t script_clear_impasto(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t flag)
{
    return bare_handler<kClearImpasto>(op, session, header, context, flag);
}

uint8_t script_impasto_toggle(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        // The same function is registered under both the keyword and the token, so text and tokens
        // arrive here with different operations.
        register_script_keyword("impasto_toggle", script_impasto_toggle);
        register_script_token(kTokenImpastoToggle, script_impasto_toggle, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        int16_t visible = 0;
        // The token is written only once the whole line has parsed, so trailing text after the
        // value yields no token.
        return script_parse_short(context.text, "visible", &visible, 0, 1) &&
               script_parse_end_of_line(context.text) && put_toggle(session, visible);
    }
    case kScriptOpPrintText:
    case kScriptOpExecute:
    case kScriptOpDescribe: {
        // Taken before the payload is read, so that the checkbox below is given the place of the
        // word itself.
        const int32_t position = session_tell(session);
        int16_t words[1];
        if (!read_payload_words(session, *header, words))
            return 0;
        if (op == kScriptOpPrintText) {
            char line[48];
            std::snprintf(line, sizeof line, "impasto_toggle visible %d\n", words[0]);
            return print_text(line);
        }
        // Any nonzero word shows the impasto, although the text form accepts only 0 and 1.
        if (op == kScriptOpExecute)
            return impasto_set_shown(words[0] != 0);
        describe_param_checkbox(kLabelVisible, position);
        return 1;
    }
    }
    // Operations without a case of their own succeed without doing anything.
    return 1;
}

uint8_t script_impasto_lighting(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("impasto_lighting", script_impasto_lighting);
        register_script_token(kTokenImpastoLighting, script_impasto_lighting, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_lighting_text(context.text, session);
    case kScriptOpPrintText:
    case kScriptOpExecute:
    case kScriptOpDescribe: {
        ImpastoLightingValues v;
        int32_t position = 0;
        // One checked read serves all three operations, so a malformed token is neither printed,
        // executed nor described.
        if (!read_lighting(session, *header, &v, &position))
            return 0;
        if (op == kScriptOpPrintText)
            return print_lighting_text(v);
        if (op == kScriptOpExecute)
            return execute_lighting(v);
        // Safe to loop over v.count here, as read_lighting has matched it to the token's length.
        describe_lighting(position, v.count);
        return 1;
    }
    }
    return 1;
}

// The names are the keys by which the routines are bound, so renaming one means changing whatever
// refers to it.
void bind_impasto_commands()
{
    bind_command_routine("impasto_clear", clear_routine);
    bind_command_routine("impasto_ensure", ensure_routine);
}
