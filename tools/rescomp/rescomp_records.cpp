// Interface records of named fields: 'DLOG', 'ALRT' and 'CNTL'.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

#include <span>

namespace {

// Decides which parser field_value calls and so which member of FieldValue is filled: `rect` for
// Rect, `text` for Text, `number` for the others.
enum class FieldKind : uint8_t {
    Rect,      // {top, left, bottom, right}
    Word,      // 16 bits, written signed or unsigned
    Long,      // 32 bits, written signed or unsigned
    Text,      // a counted Windows-1252 text
    Flag,      // the word alone sets it
    ItemList,  // the id of a 'DITL'
    AlertStage // `stage <1..4|all> ...`, once a stage
};

// A row of a resource's field table. Its index is also the index of the matching FieldValue, so
// the two arrays run in parallel.
struct FieldSpec {
    const char* name;
    FieldKind kind;
    bool required = false;
    // Copied into `number` before parsing, so it has no effect on Rect and Text fields.
    int64_t initial = 0; // the number when the field is left out
};

struct FieldValue {
    bool seen = false;
    // Wide enough to hold -1 and 65535 apart; the compile functions narrow it when they write the
    // record.
    int64_t number = 0; // Word, Long, Flag (0 or 1), ItemList, AlertStage (the stage word)
    OktRect rect;
    std::string text;
    uint8_t stages = 0; // AlertStage: a bit for each stage written
};

// One stage of an alert, or all four: its nibble in `value.number`.
// Bit 3 makes item 2 the default, bit 2 shows the alert, bits 1-0 count beeps.
Result alert_stage(Parser& p, FieldValue& value)
{
    // Taken before the stage is read, so a repeated stage is reported at its own line even when
    // the next token is further down.
    const int line = p.peek().line;
    int64_t stage = 0;
    if (!p.accept("all"))
        if (auto f = p.number(1, 4, stage))
            return f;
    // Zero can only mean `all`, since a written number is 1 to 4. Stage 3 gives 1 << 2 = 0x04.
    const uint8_t which = stage == 0 ? 0x0F : uint8_t(1u << (stage - 1));
    // Overlap is enough to fail: `stage all` after `stage 1` shares bit 0, and so does the reverse
    // order.
    if ((value.stages & which) != 0)
        return Failure{line, "a stage is written twice"};
    value.stages |= which;
    bool show = false;
    std::optional<int64_t> beeps, defaultItem;
    // The options come in any order. A repeated one fails its guard and ends the loop, and
    // read_fields then rejects it as an unknown field.
    while (true) {
        if (!show && p.accept("show")) {
            show = true;
        } else if (!beeps && p.accept("beeps")) {
            // The optional must hold a value before `*beeps` can be passed by reference.
            beeps = 0;
            if (auto f = p.number(0, 3, *beeps))
                return f;
        } else if (!defaultItem && p.accept("default")) {
            defaultItem = 0;
            if (auto f = p.number(1, 2, *defaultItem))
                return f;
        } else {
            break;
        }
    }
    // `show beeps 2 default 2` gives 8 | 4 | 2 = 14. `default 1` gives the same bits as no default
    // at all.
    const int64_t nibble = (defaultItem == 2 ? 8 : 0) | (show ? 4 : 0) | beeps.value_or(0);
    // Stage k + 1 lies 4 * k bits up, so 14 for stage 2 adds 0xE0. OR is sufficient because the
    // check above lets each nibble be written only once.
    for (int k = 0; k < 4; ++k)
        if (which & (1u << k))
            value.number |= nibble << (4 * k);
    return std::nullopt;
}

// Expects the field's name to be taken already, with the parser at the value. Only an ItemList
// uses `body`, to pass on its reference.
Result field_value(Parser& p, const FieldSpec& spec, FieldValue& value, Body& body)
{
    switch (spec.kind) {
    case FieldKind::Rect:
        return p.rect(value.rect);
    case FieldKind::Word:
        // The range joins the signed and unsigned ones: -1 and 65535 are both accepted and both
        // end up as 0xFFFF.
        return p.number(INT16_MIN, UINT16_MAX, value.number);
    case FieldKind::Long:
        return p.number(INT32_MIN, UINT32_MAX, value.number);
    case FieldKind::Text:
        return p.text(Charset::Windows1252, value.text);
    case FieldKind::Flag:
        value.number = 1;
        return std::nullopt;
    case FieldKind::ItemList: {
        int16_t id = 0;
        // The 'DITL' may be defined later or in another source, so its existence is checked only
        // after the last source.
        auto f = p.reference(kItemListType, id, body);
        value.number = id;
        return f;
    }
    case FieldKind::AlertStage:
        return alert_stage(p, value);
    }
    return std::nullopt;
}

// Reads the block's fields into `values` (one for each spec), each once
// (stages once each), the required ones at least once.
Result read_fields(Parser& p, int line, uint32_t type, std::span<const FieldSpec> specs,
                   std::span<FieldValue> values, Body& body)
{
    // Must come before parsing: a field left out keeps this number, and alert stages are ORed into
    // it.
    for (size_t k = 0; k < specs.size(); ++k)
        values[k].number = specs[k].initial;
    while (!p.at_block_end()) {
        if (p.peek().kind != Tok::Word)
            return p.fail("a field name or '}' was expected");
        // A linear search; `k` equal to the table's size means that no field has this name.
        size_t k = 0;
        while (k < specs.size() && p.peek().word != specs[k].name)
            ++k;
        if (k == specs.size())
            return p.fail("unknown field '" + p.peek().word + "' in a " + type_text(type) + " resource");
        // A stage field may recur, because alert_stage itself rejects a stage given twice.
        if (values[k].seen && specs[k].kind != FieldKind::AlertStage)
            return p.fail(std::string("'") + specs[k].name + "' is written twice");
        values[k].seen = true;
        // The name is taken only after the checks, so their errors are raised while the parser
        // still stands on it.
        p.take();
        if (auto f = field_value(p, specs[k], values[k], body))
            return f;
    }
    // A missing field has no token of its own, so the error carries the line of the resource.
    for (size_t k = 0; k < specs.size(); ++k)
        if (specs[k].required && !values[k].seen)
            return Failure{line, "a " + type_text(type) + " resource needs " + specs[k].name};
    return std::nullopt;
}

} // namespace

// Fields are read in any order and then written in the stored order, which differs from the
// table's: the item list's id follows the reference value, and the title comes near the end.
Result compile_dialog(Parser& p, int line, int16_t, Body& body)
{
    // These index both kSpecs and `v`, so their order must match the rows below.
    enum { Bounds, Items, Title, Proc, Visible, GoAway, RefCon, Position, Count };
    static constexpr FieldSpec kSpecs[Count] = {
        {"bounds", FieldKind::Rect, true}, {"items", FieldKind::ItemList, true},
        {"title", FieldKind::Text},        {"proc", FieldKind::Word, false, 1},
        {"visible", FieldKind::Flag},      {"goaway", FieldKind::Flag},
        {"refcon", FieldKind::Long},       {"position", FieldKind::Word},
    };
    FieldValue v[Count];
    if (auto f = read_fields(p, line, kDialogType, kSpecs, v, body))
        return f;
    put_rect(body.data, v[Bounds].rect);
    put_u16(body.data, uint16_t(v[Proc].number));
    // Each flag takes one byte, followed by a zero byte.
    body.data.insert(body.data.end(), {uint8_t(v[Visible].number), 0, uint8_t(v[GoAway].number), 0});
    put_u32(body.data, uint32_t(v[RefCon].number));
    put_u16(body.data, uint16_t(v[Items].number));
    put_counted(body.data, v[Title].text);
    // The positioning word must start at an even offset. The fields before the title take 20
    // bytes; "Save" adds a length byte and 4 more, making 25, so one pad byte follows.
    pad_even(body.data);
    put_u16(body.data, uint16_t(v[Position].number));
    return std::nullopt;
}

// Gives a record of fixed size: 8 bytes of bounds and three words, 14 bytes in all.
Result compile_alert(Parser& p, int line, int16_t, Body& body)
{
    enum { Bounds, Items, Stage, Position, Count };
    static constexpr FieldSpec kSpecs[Count] = {
        {"bounds", FieldKind::Rect, true},
        {"items", FieldKind::ItemList, true},
        {"stage", FieldKind::AlertStage},
        {"position", FieldKind::Word},
    };
    FieldValue v[Count];
    if (auto f = read_fields(p, line, kAlertType, kSpecs, v, body))
        return f;
    put_rect(body.data, v[Bounds].rect);
    put_u16(body.data, uint16_t(v[Items].number));
    // All four stages share this word; a stage not written leaves its nibble zero.
    put_u16(body.data, uint16_t(v[Stage].number));
    put_u16(body.data, uint16_t(v[Position].number));
    return std::nullopt;
}

// Unlike a dialog, a control has no default for `proc` other than 0, and it refers to no other
// resource.
Result compile_control(Parser& p, int line, int16_t, Body& body)
{
    enum { Bounds, Proc, Title, Value, Min, Max, Visible, RefCon, Count };
    static constexpr FieldSpec kSpecs[Count] = {
        {"bounds", FieldKind::Rect, true}, {"proc", FieldKind::Word},   {"title", FieldKind::Text},
        {"value", FieldKind::Word},        {"min", FieldKind::Word},    {"max", FieldKind::Word},
        {"visible", FieldKind::Flag},      {"refcon", FieldKind::Long},
    };
    FieldValue v[Count];
    if (auto f = read_fields(p, line, kControlType, kSpecs, v, body))
        return f;
    put_rect(body.data, v[Bounds].rect);
    put_u16(body.data, uint16_t(v[Value].number));
    body.data.insert(body.data.end(), {uint8_t(v[Visible].number), 0});
    // The maximum is stored before the minimum, the reverse of the table's order.
    put_u16(body.data, uint16_t(v[Max].number));
    put_u16(body.data, uint16_t(v[Min].number));
    put_u16(body.data, uint16_t(v[Proc].number));
    put_u32(body.data, uint32_t(v[RefCon].number));
    // The title ends the record, so nothing after it needs aligning and no pad byte is written.
    put_counted(body.data, v[Title].text);
    return std::nullopt;
}
