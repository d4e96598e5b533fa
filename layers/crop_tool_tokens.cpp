// layers/crop_tool_tokens.cpp: the script command "crop" (265), four cuts
// in rows and columns taken from the top, left, bottom and right.
//
// A played crop is a canvas-size change by the negated cuts, without the
// dialog. Cuts outside 0..32767 are refused in the binary form too: a
// negative cut would grow the canvas, which no crop can do by hand.
#include "layers/crop_tool.h"

#include <cstdio>

#include "layers/canvas_size.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries a crop between script text, binary token and canvas change. Text is parsed straight into
// a token; printing, executing and describing first read the token back through read_crop_cuts,
// which checks its length and range. The order top, left, bottom, right is shared by the names,
// the labels, the token and the canvas call, so it must change in all of them together.
constexpr const char* kCropCutNames[4] = {"cut_top", "cut_left", "cut_bottom", "cut_right"};

struct CropCuts {
    int16_t cut[4] = {}; // top, left, bottom, right
    // Where the payload starts; describe_crop counts the cuts' offsets from it.
    int32_t position = 0;
};

bool crop_cuts_in_range(const CropCuts& c)
{
    // The lower bound also keeps execute_crop's negation within int16_t, since -32768 has no
    // positive counterpart.
    for (int16_t cut : c.cut)
        if (cut < 0 || cut > kCropCutMaximum)
            return false;
    return true;
}

bool read_crop_cuts(Session* session, const ScriptToken& header, CropCuts* out)
{
    // The cuts are read as a fixed 16-byte token, so any other length is skipped and refused.
    if (header.length != kTokenCropLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kTokenCropLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    out->position = payload.position;
    for (int16_t& cut : out->cut)
        if (!payload.reader.item(kItemWords16, &cut, sizeof cut))
            return false;
    return payload.whole() && crop_cuts_in_range(*out);
}

uint8_t parse_crop(Session* session, const char** cursor)
{
    CropCuts c;
    // The four names are parsed in this fixed order, and the token is written only after the whole
    // line has parsed, so a bad line writes nothing.
    for (int i = 0; i < 4; ++i)
        if (!script_parse_short(cursor, kCropCutNames[i], &c.cut[i], 0, kCropCutMaximum))
            return 0;
    if (!script_parse_end_of_line(cursor))
        return 0;
    return write_crop_token(session, c.cut[0], c.cut[1], c.cut[2], c.cut[3]) ? 1 : 0;
}

bool print_crop(const CropCuts& c)
{
    // Four cuts of at most five digits make a line of 67 characters, which fits.
    char line[96];
    std::snprintf(line, sizeof line, "crop cut_top %d cut_left %d cut_bottom %d cut_right %d\n",
                  int(c.cut[0]), int(c.cut[1]), int(c.cut[2]), int(c.cut[3]));
    return print_text(line);
}

bool execute_crop(const CropCuts& c)
{
    (void)change_canvas_size(true, int16_t(-c.cut[0]), int16_t(-c.cut[1]), int16_t(-c.cut[2]),
                             int16_t(-c.cut[3]));
    // The command counts as done whatever change_canvas_size returned.
    return true;
}

void describe_crop(const CropCuts& c)
{
    // Each cut takes two bytes, so cut_right lies at position + 6.
    for (int i = 0; i < 4; ++i)
        describe_param_short_range(kCropCutLabels[i], c.position + 2 * i, 0, kCropCutMaximum);
}

} // namespace

bool write_crop_token(Session* session, int16_t cut_top, int16_t cut_left, int16_t cut_bottom,
                      int16_t cut_right)
{
    ScriptTokenSink sink(session);
    // Writing stops at the first failure. Cuts are not range-checked here, and read_crop_cuts
    // refuses negative ones, so amounts from crop_amounts must be negated first.
    return sink.header(kTokenCrop, 0, kTokenCropLength) && sink.word(cut_top) && sink.word(cut_left) &&
           sink.word(cut_bottom) && sink.word(cut_right);
}

uint8_t script_cmd_crop(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    CropCuts c;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("crop", script_cmd_crop);
        register_script_token(kTokenCrop, script_cmd_crop, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_crop(session, context.text);
    case kScriptOpPrintText:
        return read_crop_cuts(session, *header, &c) && print_crop(c);
    case kScriptOpExecute:
        return read_crop_cuts(session, *header, &c) && execute_crop(c);
    case kScriptOpDescribe:
        if (!read_crop_cuts(session, *header, &c))
            return 0;
        describe_crop(c);
        return 1;
    }
    // Any other operation succeeds without touching the token.
    return 1;
}
