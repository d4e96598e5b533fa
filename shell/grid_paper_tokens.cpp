// shell/grid_paper_tokens.cpp: the script command `grid_paper` (token 74):
// its 38 payload bytes, its two text lines, and its recorder.
#include "shell/grid.h"

#include <cmath>
#include <cstdio>

#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "toolkit/be_io.h"

namespace {

// Descriptor labels of the fields.
constexpr int16_t kGridOffsetXLabel = 172, kGridOffsetYLabel = 173;
constexpr int16_t kGridSpacingXLabel = 174, kGridSpacingYLabel = 175;
constexpr int16_t kGridThicknessLabel = 176;
constexpr int16_t kGridLineColorLabel = 177, kGridBackgroundColorLabel = 178;
constexpr int16_t kGridTransparentLabel = 179;
constexpr int16_t kTokenKindMenu = 120;
constexpr int16_t kTokenUnitsXMenu = 117, kTokenUnitsYMenu = 118, kTokenUnitsThicknessMenu = 119;
constexpr float kTokenSpacingMax = 100000.0f;
constexpr float kTokenThicknessMax = 10000.0f;

// The field list, once for reading and writing (offsets from the payload's start).
template <class Io, class Settings> void transfer(Io& io, Settings& s, uint16_t& transparent)
{
    // The order of these calls is the byte layout. Five reals take 20 bytes, two colours 8, four
    // signed shorts 8 and the flag 2, 38 in all. Moving or adding a line changes the token's
    // format, and the offsets in describe_grid_paper have to move with it.
    io.f32(s.offset_x);         // 0
    io.f32(s.offset_y);         // 4
    io.f32(s.spacing_x);        // 8
    io.f32(s.spacing_y);        // 12
    io.f32(s.thickness);        // 16
    io.u32(s.line_color);       // 20
    io.u32(s.background_color); // 24
    io.i16(s.kind);             // 28
    io.i16(s.units_x);          // 30
    io.i16(s.units_y);          // 32
    io.i16(s.units_thickness);  // 34
    io.u16(transparent);        // 36
}

// Its methods take references, so transfer fills the settings through the same calls that
// GridPaperWriter uses to send them out.
struct GridPaperReader {
    BeReader in;
    void f32(float& v) { v = in.f32(); }
    void u32(uint32_t& v) { v = in.u32(); }
    void i16(int16_t& v) { v = in.i16(); }
    void u16(uint16_t& v) { v = in.u16(); }
};

// The counterpart of GridPaperReader: the same method names, but taking values, so one transfer
// body serves both directions and the two layouts cannot drift apart.
struct GridPaperWriter {
    BeWriter out;
    void f32(float v) { out.f32(v); }
    void u32(uint32_t v) { out.u32(v); }
    void i16(int16_t v) { out.i16(v); }
    void u16(uint16_t v) { out.u16(v); }
};

// Shared by the text parser, which passes its session, and by the recorder, which passes null. The
// && chain matters: when the header fails, no payload is put behind it.
bool put_grid_paper(Session* session, const GridSettings& settings)
{
    uint8_t payload[kGridPaperPayloadSize];
    grid_paper_to_payload(settings, payload);
    ScriptTokenSink sink(session);
    return sink.header(kTokenGridPaper, 0, kGridPaperTokenLength) &&
           sink.put(payload, sizeof payload, kItemBytes);
}

// The token's fields, refused unless whole and finite.
bool read_grid_paper(Session* session, const ScriptToken& header, GridSettings* settings, int32_t* position)
{
    ScriptTokenPayload<int32_t(kGridPaperPayloadSize)> payload;
    // A token of another length is skipped rather than decoded, and the call still fails, so no
    // caller sees partly filled settings.
    if (header.length != kGridPaperTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    if (!payload.read(session, header))
        return false;
    // Only the describe operation asks for the position, to which it adds the field offsets; the
    // other callers pass null.
    if (position != nullptr)
        *position = payload.position;
    return grid_paper_from_payload(std::span<const uint8_t>(payload.bytes, size_t(payload.size)), settings);
}

// Packs the channels as 0x00RRGGBB: red 255, green 128, blue 0 gives 0xFF8000. The 0 to 255 limits
// keep a channel from spilling into its neighbour. On failure the colour is left unwritten, though
// the cursor may already have advanced.
bool parse_grid_colour(const char** cursor, uint32_t* colour)
{
    int16_t red = 0, green = 0, blue = 0;
    if (!script_parse_short(cursor, "red", &red, 0, 255) ||
        !script_parse_short(cursor, "green", &green, 0, 255) ||
        !script_parse_short(cursor, "blue", &blue, 0, 255))
        return false;
    *colour = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return true;
}

// The command spans two text lines, and the token is put only after both have parsed to their
// ends. An error in the second line therefore leaves nothing of the first behind.
bool parse_grid_paper(Session* session, const char** cursor)
{
    GridSettings s;
    // The words must come in exactly this order, and the chain stops at the first one that fails.
    // print_grid_paper writes the same order, so a change here needs the same change there.
    const bool first =
        script_parse_short(cursor, "kind", &s.kind, 0, 10) && script_parse_keyword(cursor, "offset") &&
        script_parse_float(cursor, "x", &s.offset_x, 0.0f, -1.0f) &&
        script_parse_float(cursor, "y", &s.offset_y, 0.0f, -1.0f) &&
        script_parse_keyword(cursor, "spacing") &&
        script_parse_float(cursor, "x", &s.spacing_x, 0.0f, kTokenSpacingMax) &&
        script_parse_float(cursor, "y", &s.spacing_y, 0.0f, kTokenSpacingMax) &&
        script_parse_float(cursor, "thickness", &s.thickness, 0.0f, kTokenThicknessMax) &&
        script_parse_keyword(cursor, "units") && script_parse_short(cursor, "x", &s.units_x, 0, 10) &&
        script_parse_short(cursor, "y", &s.units_y, 0, 10) &&
        script_parse_short(cursor, "thickness", &s.units_thickness, 0, 10);
    if (!first)
        return false;
    // The keyword is optional: its absence means 0 and is no error. Anything else left on the line
    // fails the end-of-line test that follows.
    s.transparent = script_try_keyword(cursor, "transparent") ? 1 : 0;
    if (!script_parse_end_of_line(cursor))
        return false;
    // The second line has its own buffer and cursor, because the caller's cursor belongs to the
    // first line. The buffer must live as long as p is in use.
    char line[256];
    const char* p = nullptr;
    return script_read_named_line(&p, line, "grid_paper2") && script_parse_keyword(&p, "color") &&
           parse_grid_colour(&p, &s.line_color) && script_parse_keyword(&p, "background_color") &&
           parse_grid_colour(&p, &s.background_color) && script_parse_end_of_line(&p) &&
           put_grid_paper(session, s);
}

// Produces the two lines that parse_grid_paper accepts. If the first cannot be printed, the second
// is not tried, so no colour line stands alone.
bool print_grid_paper(const GridSettings& s)
{
    char line[320];
    // Reals are rounded to three decimals, so 12.34567 prints as 12.346: the text form holds less
    // than the payload does. The doubles are finite here, because read_grid_paper has refused
    // other values.
    std::snprintf(
        line, sizeof line,
        "grid_paper kind %d offset x %8.3f y %8.3f spacing x %8.3f y %8.3f thickness %8.3f units x %d y "
        "%d thickness %d%s\n",
        s.kind, double(s.offset_x), double(s.offset_y), double(s.spacing_x), double(s.spacing_y),
        double(s.thickness), s.units_x, s.units_y, s.units_thickness,
        s.transparent != 0 ? " transparent" : "");
    if (!print_text(line))
        return false;
    // Undoes the packing of parse_grid_colour. For 0xFF8000 a shift of 8 gives 0xFF80, and the
    // mask leaves 0x80, which is 128. Bits above the red byte are not printed.
    const auto channel = [](uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); };
    std::snprintf(line, sizeof line,
                  "grid_paper2 color red %d green %d blue %d background_color red %d green %d blue %d\n",
                  channel(s.line_color, 16), channel(s.line_color, 8), channel(s.line_color, 0),
                  channel(s.background_color, 16), channel(s.background_color, 8),
                  channel(s.background_color, 0));
    return print_text(line);
}

// The position is where the payload starts, and the added numbers are the offsets noted in
// transfer; units_y, for instance, is at 32.
void describe_grid_paper(int32_t position)
{
    describe_param_float(kGridOffsetXLabel, position + 0, 1.0f, 0.0f);
    describe_param_float(kGridOffsetYLabel, position + 4, 1.0f, 0.0f);
    describe_param_float(kGridSpacingXLabel, position + 8, 1.0f, kTokenSpacingMax);
    describe_param_float(kGridSpacingYLabel, position + 12, 1.0f, kTokenSpacingMax);
    describe_param_float(kGridThicknessLabel, position + 16, 1.0f, kTokenThicknessMax);
    describe_param_long(kGridLineColorLabel, position + 20);
    describe_param_long(kGridBackgroundColorLabel, position + 24);
    describe_param_menu_choice(kTokenKindMenu, position + 28, 0);
    describe_param_menu_choice(kTokenUnitsXMenu, position + 30, 0);
    describe_param_menu_choice(kTokenUnitsYMenu, position + 32, 0);
    describe_param_menu_choice(kTokenUnitsThicknessMenu, position + 34, 0);
    describe_param_byte(kGridTransparentLabel, position + 36);
}

} // namespace

void grid_paper_to_payload(const GridSettings& settings, uint8_t (&out)[kGridPaperPayloadSize])
{
    GridPaperWriter writer{BeWriter(std::span<uint8_t>(out, sizeof out))};
    // transfer gets a copy, so the caller's settings stay untouched, while the flag travels as a
    // separate 16-bit value already reduced to 0 or 1.
    GridSettings copy = settings;
    uint16_t transparent = settings.transparent != 0 ? 1 : 0;
    transfer(writer, copy, transparent);
}

// Accepts only a payload of the exact size, and writes to settings as its last step, so a refused
// payload leaves the caller's values as they were.
bool grid_paper_from_payload(std::span<const uint8_t> payload, GridSettings* settings)
{
    if (settings == nullptr || payload.size() != kGridPaperPayloadSize)
        return false;
    GridPaperReader reader{BeReader(payload)};
    // Starting from the caller's values keeps whatever members transfer does not carry.
    GridSettings read = *settings;
    uint16_t transparent = 0;
    transfer(reader, read, transparent);
    // A real that is not a number would poison every row the effect paints.
    const float reals[] = {read.offset_x, read.offset_y, read.spacing_x, read.spacing_y, read.thickness};
    for (float value : reals)
        if (!std::isfinite(value))
            return false;
    // The reader is asked once, after the whole transfer, instead of after each field.
    if (!reader.in.ok())
        return false;
    // Every nonzero flag becomes 1, so later comparisons need not care which value was stored.
    read.transparent = transparent != 0 ? 1 : 0;
    *settings = read;
    return true;
}

// Recording is best effort: the result is dropped, and the caller is not told when the token could
// not be put.
void record_grid_paper(const GridSettings& settings)
{
    (void)put_grid_paper(nullptr, settings);
}

// One handler for the keyword and the token. It returns 1 for success and 0 for failure. Printing,
// executing and describing dereference the header, so it must not be null for those operations;
// parsing uses the context's text instead.
uint8_t script_cmd_grid_paper(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    GridSettings settings;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("grid_paper", script_cmd_grid_paper);
        register_script_token(kTokenGridPaper, script_cmd_grid_paper, kGridPaperTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_grid_paper(session, context.text) ? 1 : 0;
    case kScriptOpPrintText:
        return read_grid_paper(session, *header, &settings, nullptr) && print_grid_paper(settings);
    case kScriptOpExecute:
        // A short or damaged token applies nothing.
        if (!read_grid_paper(session, *header, &settings, nullptr))
            return 0;
        // apply_grid_paper is not handed the settings, so the global has to be stored before the
        // call.
        grid_paper_settings = settings;
        apply_grid_paper(true);
        return 1;
    case kScriptOpDescribe:
        if (!read_grid_paper(session, *header, &settings, &position))
            return 0;
        describe_grid_paper(position);
        return 1;
    }
    // Operations without a case above count as successful.
    return 1;
}
