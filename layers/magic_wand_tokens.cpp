// layers/magic_wand_tokens.cpp: the magic wand's script commands,
// "magic_wand_options" (268: tolerance, feather, flags, selection mode) and
// "magic_wand_down" (267: the clicked point, and a drag's rectangle), and
// the recording of a click and a drag.
//
// The text form of 268 holds whole numbers: the print rounds the 16.16
// tolerance and feather, and the parse stores value << 16, so that a printed
// line reads back as the token that printed it.
#include "layers/magic_wand.h"

#include <algorithm>
#include <cstdio>

#include "layers/color_cube.h"
#include "layers/magic_wand_internal.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Moves the wand's settings and clicks between three forms: script text, stored tokens and live
// state. Parsing checks a text line and writes a token, while printing, executing and describing
// first read the token back through read_options or read_down. Executing goes through the same
// setters and sampling routines as the interface does. The settings must be played before the
// click, since the click's token carries just a point and perhaps a rectangle; record_magic_wand
// therefore writes them in that order.
constexpr int32_t kWholeMaximum = kWandValueMaximum >> 16; // 255
constexpr int16_t kFlagAntialias = 1;
constexpr int16_t kFlagContiguous = 2;

// ---- token 268

struct WandOptions {
    int32_t tolerance = 0; // 16.16
    int32_t feather = 0;   // 16.16
    int16_t flags = 0;     // bit 0 anti-alias, bit 1 contiguous
    int16_t sel_style = 0; // a WandMode
    // Where the payload starts, the base for the field offsets in describe_options.
    int32_t position = 0;
};

// Adding half before the shift rounds to nearest: 2.5 is 0x28000, becomes 0x30000 and gives 3,
// while 2.25 gives 2.
int32_t rounded_whole(int32_t value)
{
    return (value + 0x8000) >> 16;
}

// The order and item kinds here must match read_options, which reads the fields in the same
// sequence. The first failed write ends the chain.
bool write_options(Session* session, const WandOptions& o)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenMagicWandOptions, 0, kMagicWandOptionsLength) &&
           sink.put(&o.tolerance, sizeof o.tolerance, kItemLong32) &&
           sink.put(&o.feather, sizeof o.feather, kItemLong32) && sink.word(o.flags) &&
           sink.word(o.sel_style);
}

// A token of any other length is skipped and refused before an item is
// read; the values are held to the ranges the text and the settings take.
bool read_options(Session* session, const ScriptToken& header, WandOptions* out)
{
    if (header.length != kMagicWandOptionsLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kMagicWandOptionsLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    out->position = payload.position;
    if (!payload.reader.item(kItemLong32, &out->tolerance, sizeof out->tolerance) ||
        !payload.reader.item(kItemLong32, &out->feather, sizeof out->feather) ||
        !payload.reader.item(kItemWords16, &out->flags, sizeof out->flags) ||
        !payload.reader.item(kItemWords16, &out->sel_style, sizeof out->sel_style) || !payload.whole())
        return false;
    out->tolerance = std::clamp(out->tolerance, int32_t{0}, kWandValueMaximum);
    out->feather = std::clamp(out->feather, int32_t{0}, kWandValueMaximum);
    out->flags = std::clamp(out->flags, int16_t{0}, kWandFlagsMaximum);
    out->sel_style = std::clamp(out->sel_style, int16_t{0}, kWandSelStyleMaximum);
    return true;
}

// The keywords must come in this order, and nothing is written unless the whole line parses. A
// tolerance of 32 is stored as 2097152. The number after "antialias" carries both flag bits, so 3
// turns on anti-aliasing and contiguity together.
uint8_t parse_options(Session* session, const char** cursor)
{
    int32_t tolerance = 0, feather = 0;
    WandOptions o;
    if (!script_parse_long(cursor, "tolerance", &tolerance, 0, kWholeMaximum) ||
        !script_parse_long(cursor, "feather", &feather, 0, kWholeMaximum) ||
        !script_parse_short(cursor, "antialias", &o.flags, 0, kWandFlagsMaximum) ||
        !script_parse_short(cursor, "sel_style", &o.sel_style, 0, kWandSelStyleMaximum) ||
        !script_parse_end_of_line(cursor))
        return 0;
    o.tolerance = tolerance << 16;
    o.feather = feather << 16;
    return write_options(session, o);
}

// The keywords and their order are those parse_options expects. Fractions are lost in the text: a
// feather of 2.5 prints as 3.
bool print_options(const WandOptions& o)
{
    char line[128];
    std::snprintf(line, sizeof line, "magic_wand_options tolerance %d feather %d antialias %d sel_style %d\n",
                  int(rounded_whole(o.tolerance)), int(rounded_whole(o.feather)), int(o.flags),
                  int(o.sel_style));
    return print_text(line);
}

bool execute_options(const WandOptions& o)
{
    // The mode is stored directly, already clamped by read_options; the other values go through
    // their setters so that states and derived radii follow.
    magic_wand.mode = o.sel_style;
    set_wand_tolerance(o.tolerance);
    set_wand_color_feather(o.feather);
    toggle_wand_antialias(int16_t(o.flags & kFlagAntialias));
    toggle_wand_contiguous(int16_t((o.flags & kFlagContiguous) != 0 ? 1 : 0));
    return true;
}

// The offsets follow the payload's layout: two longs of 4 bytes at 0 and 4, then two words of 2
// bytes at 8 and 10. A change to write_options must be carried over here.
void describe_options(const WandOptions& o)
{
    describe_param_long_pair(kWandToleranceLabel, o.position, 0, kWandValueMaximum);
    describe_param_long_pair(kWandFeatherLabel, o.position + 4, 0, kWandValueMaximum);
    describe_param_short_range(kWandFlagsLabel, o.position + 8, 0, kWandFlagsMaximum);
    describe_param_short_range(kWandSelStyleLabel, o.position + 10, 0, kWandSelStyleMaximum);
}

// ---- token 267

struct WandDown {
    int32_t h = 0, v = 0;
    // A drag's release carries the rectangle its selection is limited to
    // (target coordinates); a click carries none.
    bool limited = false;
    OktRect limit{};
};

// The length in the header has to agree with the items that follow: two longs for a click, and
// four more words for a drag. It is also what tells the two apart on reading.
bool write_down(Session* session, const WandDown& d)
{
    ScriptTokenSink sink(session);
    if (!sink.header(kTokenMagicWandDown, 0, d.limited ? kMagicWandDragLength : kMagicWandDownLength) ||
        !sink.put(&d.h, sizeof d.h, kItemLong32) || !sink.put(&d.v, sizeof d.v, kItemLong32))
        return false;
    return !d.limited || (sink.word(d.limit.top) && sink.word(d.limit.left) && sink.word(d.limit.bottom) &&
                          sink.word(d.limit.right));
}

// Two lengths are accepted, and the payload buffer is sized for the longer. The rectangle is taken
// as stored, without a range check here; execute_down cuts it to the target.
bool read_down(Session* session, const ScriptToken& header, WandDown* out)
{
    if (header.length != kMagicWandDownLength && header.length != kMagicWandDragLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kMagicWandDragLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    ScriptPayloadReader& in = payload.reader;
    if (!in.item(kItemLong32, &out->h, sizeof out->h) || !in.item(kItemLong32, &out->v, sizeof out->v))
        return false;
    out->limited = header.length == kMagicWandDragLength;
    if (out->limited && !(in.item(kItemWords16, &out->limit.top, sizeof out->limit.top) &&
                          in.item(kItemWords16, &out->limit.left, sizeof out->limit.left) &&
                          in.item(kItemWords16, &out->limit.bottom, sizeof out->limit.bottom) &&
                          in.item(kItemWords16, &out->limit.right, sizeof out->limit.right)))
        return false;
    return payload.whole();
}

uint8_t parse_down(Session* session, const char** cursor)
{
    WandDown d;
    if (!script_parse_long(cursor, "h", &d.h, 0, kWandPointMaximum) ||
        !script_parse_long(cursor, "v", &d.v, 0, kWandPointMaximum))
        return 0;
    // The rectangle is optional, and "top" announces it. That word has been consumed by this test,
    // so the value after it is parsed without a keyword.
    d.limited = script_try_keyword(cursor, "top");
    if (d.limited && !(script_parse_short(cursor, nullptr, &d.limit.top, 0, kWandLimitMaximum) &&
                       script_parse_short(cursor, "left", &d.limit.left, 0, kWandLimitMaximum) &&
                       script_parse_short(cursor, "bottom", &d.limit.bottom, 0, kWandLimitMaximum) &&
                       script_parse_short(cursor, "right", &d.limit.right, 0, kWandLimitMaximum)))
        return 0;
    if (!script_parse_end_of_line(cursor))
        return 0;
    return write_down(session, d);
}

bool print_down(const WandDown& d)
{
    // The two 32-bit numbers take at most 11 characters each and the four 16-bit ones 6 each, so
    // the longest line fits.
    char line[160];
    if (d.limited)
        std::snprintf(line, sizeof line, "magic_wand_down h %ld v %ld top %d left %d bottom %d right %d\n",
                      long(d.h), long(d.v), int(d.limit.top), int(d.limit.left), int(d.limit.bottom),
                      int(d.limit.right));
    else
        std::snprintf(line, sizeof line, "magic_wand_down h %ld v %ld\n", long(d.h), long(d.v));
    return print_text(line);
}

// A played click: the settings applied again, then the point sampled and the
// selection applied as a click does, with the mode the last options left; a
// played drag limits it to its rectangle within the target.
bool execute_down(const WandDown& d)
{
    // Storing the present values again looks idle, but it publishes the states and derives the
    // radii before sampling.
    set_wand_tolerance(magic_wand.tolerance);
    set_wand_color_feather(magic_wand.feather);
    toggle_wand_antialias(magic_wand.anti_alias);
    toggle_wand_contiguous(magic_wand.contiguous);
    (void)write_down(nullptr, d);
    DocumentRecord* document = front_document();
    FloaterRecord* target = wand_target(document);
    // Having nothing to work on is not a failure: the command returns true, as it does for a point
    // outside the target.
    if (document == nullptr || target == nullptr)
        return true;
    // Tested while the point is still 32 bits wide, because the casts below could otherwise turn a
    // far point into one inside.
    if (!wand_point_in(target, d.h, d.v))
        return true;
    wand_open_step(document);
    // Must come before the limit is set, since starting a fresh sample clears drag_limit.
    wand_begin_samples(document, target, int16_t(d.h), int16_t(d.v));
    if (d.limited) {
        const OktRect whole{0, 0, target->height, target->width};
        magic_wand.drag_limit = 1;
        (void)OktSectRect(&d.limit, &whole, &magic_wand.drag_rect);
    }
    magic_wand.selection_pending = 1;
    // No keys are held in playback; contiguity they forced when recording is already in the
    // contiguous setting.
    wand_apply(false);
    return true;
}

} // namespace

// Reads the mode, settings, seed and limit from the shared state, so magic_wand_select_at calls it
// after they are in place. For a drag the seed is that of the earlier click, which playback
// samples again before limiting the result.
void record_magic_wand(bool force_contiguous)
{
    WandOptions o;
    o.tolerance = magic_wand.tolerance;
    o.feather = magic_wand.feather;
    // Contiguity forced by the keys is recorded as the setting, which is all
    // a played click has.
    const bool contiguous = magic_wand.contiguous || force_contiguous;
    o.flags = int16_t((magic_wand.anti_alias ? kFlagAntialias : 0) | (contiguous ? kFlagContiguous : 0));
    o.sel_style = magic_wand.mode;
    (void)write_options(nullptr, o);
    WandDown d;
    // Without a sample cube the recorded point stays at (0, 0).
    if (wand_sample_cube != nullptr) {
        d.h = wand_sample_cube->seed_h;
        d.v = wand_sample_cube->seed_v;
    }
    d.limited = magic_wand.drag_limit != 0;
    d.limit = magic_wand.drag_rect;
    (void)write_down(nullptr, d);
}

// Entry point for the options command, where op decides which arguments are used: the text cursor
// for parsing, the token header for printing, executing and describing. A token that cannot be
// read gives 0, and an op not listed gives 1.
uint8_t script_cmd_magic_wand_options(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    WandOptions o;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("magic_wand_options", script_cmd_magic_wand_options);
        register_script_token(kTokenMagicWandOptions, script_cmd_magic_wand_options, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_options(session, context.text);
    case kScriptOpPrintText:
        return read_options(session, *header, &o) && print_options(o);
    case kScriptOpExecute:
        return read_options(session, *header, &o) && execute_options(o);
    case kScriptOpDescribe:
        if (!read_options(session, *header, &o))
            return 0;
        describe_options(o);
        return 1;
    }
    return 1;
}

// Works as the options handler does, except that describing just checks that the token can be read
// and lists no parameters.
uint8_t script_cmd_magic_wand_down(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    WandDown d;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("magic_wand_down", script_cmd_magic_wand_down);
        register_script_token(kTokenMagicWandDown, script_cmd_magic_wand_down, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_down(session, context.text);
    case kScriptOpPrintText:
        return read_down(session, *header, &d) && print_down(d);
    case kScriptOpExecute:
        return read_down(session, *header, &d) && execute_down(d);
    case kScriptOpDescribe:
        return read_down(session, *header, &d) ? 1 : 0;
    }
    return 1;
}
