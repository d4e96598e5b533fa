// fuzz/shape_attr_tokens_fuzz.cpp: set_shape_attr (214) and set_def_shape_attr
// (227) from a damaged or hostile script: each token read by every operation
// (a length other than its flags announce, a name past the token or a 227
// of another size refused, nothing read past the token), replayed (the
// working set then within the text ranges), and its lines imported and
// printed back the same.
//
// Input: byte 0 bit 0 set: the rest is a text file to import; clear: stored
// tokens.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "layers/shape_floater.h"
#include "script/session.h"
#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_attributes.h"

namespace {

// Holds after any replay: the handlers write the global shape_attribute_set from token bytes, so a
// value let through unclamped shows up here, at the token that put it there.
void check_working_set()
{
    const ShapeAttributeSet& s = shape_attribute_set;
    fuzz_check(s.stroked <= 1 && s.filled <= 1 && s.even_odd <= 1, "switches are 0 or 1");
    fuzz_check(s.cap >= 0 && s.cap <= 2 && s.join >= 0 && s.join <= 2, "cap and join are styles");
    // Width and miter limit are 16.16 fixed point, so the upper bound is 50 * 65536 = 3276800;
    // 3276801, just over 50, fails.
    fuzz_check(s.stroke_width >= 0 && s.stroke_width <= 50 * 65536 && s.miter_limit >= 0 &&
                   s.miter_limit <= 50 * 65536,
               "width and miter limit lie in 0 to 50");
    fuzz_check(s.flatness >= 0 && s.flatness <= 100 * 65536, "flatness lies in 0 to 100");
    // One comparison covers both colours, because a bit set in the top byte of either survives the
    // OR: 0x01000000 | 0x00FF0000 is 0x01FF0000, which is over the limit.
    fuzz_check((s.stroke_color | s.fill_color) <= 0x00FFFFFF, "colours are 0x00RRGGBB");
    // The name is length-prefixed: name[0] is its character count, not its first character.
    fuzz_check(s.name[0] <= kShapeNameMax, "names hold at most 31 characters");
}

// Any id other than kTokenSetShapeAttr gets the set_def_shape_attr handler, so callers must filter
// ids first, as run_tokens does with its predicate.
ScriptHandler handler_of(int16_t id)
{
    return id == kTokenSetShapeAttr ? set_shape_attr_command : set_def_shape_attr_command;
}

bool run_tokens(const std::string& bytes, ScriptOp op)
{
    return fuzz_each_token(
        bytes, [](int16_t id) { return id == kTokenSetShapeAttr || id == kTokenSetDefShapeAttr; },
        [op](Session* session, ScriptToken* header) {
            const bool ok = handler_of(header->id)(op, session, header, ScriptContext{}, 0) != 0;
            // Checked whatever the handler returned, so a token refused halfway must leave the
            // working set in range too. The other operations are not replays and skip the check.
            if (op == kScriptOpExecute)
                check_working_set();
            return ok;
        },
        false);
}

// The two directions the round trip needs: tokens to text through run_tokens, and text back to
// tokens. No line filter is applied on the way back, since that text was printed by the handlers
// themselves.
const FuzzTokenForms kForms{
    [](const std::string& tokens, ScriptOp op) { return run_tokens(tokens, op); },
    fuzz_imported_text,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Must precede the code below, which reads data[0] and computes size - 1; for an empty input
    // that subtraction would wrap to a huge length.
    if (!fuzz_script_input_begins(size))
        return 0;
    // The working set is global and outlives one call in the same process, so defaults are set
    // before any token runs.
    init_default_shape_attributes();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Only bit 0 counts: a first byte of 0x03 selects text, 0x02 stored tokens.
    if ((data[0] & 1) != 0) {
        // The list names the opening, inner and closing lines of both commands. A line word added
        // to either command has to be added here as well, or text inputs will not exercise it.
        const std::string tokens = fuzz_imported_text(fuzz_lines_starting(rest, {"set_shape_attr",
                                                                                 "stroke",
                                                                                 "stroke_color",
                                                                                 "stroke_width",
                                                                                 "stroke_opacity",
                                                                                 "cap",
                                                                                 "join",
                                                                                 "miter_limit",
                                                                                 "fill",
                                                                                 "fill_color",
                                                                                 "fill_opacity",
                                                                                 "even_odd_fill",
                                                                                 "flatness",
                                                                                 "shape_name",
                                                                                 "end_shape_attributes",
                                                                                 "set_def_shape_attr",
                                                                                 "set_def_shape_attr2",
                                                                                 "set_def_shape_attr3",
                                                                                 "set_def_shape_attr4",
                                                                                 "end_def_shape_attr"}));
        // Unlike raw input, these tokens come from the importer, so a refusal here is a failure.
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens an import made describe");
        fuzz_check_text_round_trip(kForms, tokens, "a printed shape attribute command imports the same");
        (void)run_tokens(tokens, kScriptOpExecute);
    } else {
        // Raw tokens may rightly be refused, so results are dropped and the checks inside
        // run_tokens do the judging. Execute comes last, so printing and describing run before any
        // replay changes the working set.
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            (void)run_tokens(rest, op);
    }
    return 0;
}
