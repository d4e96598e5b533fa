// shapes/vector/shape_attr_commands.cpp: set_shape_attr (214) and
// set_def_shape_attr (227): one table of the attributes' items, keywords,
// ranges and formats serves the token, text and description forms of both.
#include "shapes/vector/shape_attr_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/shape_attributes.h"
#include "shell/front_document.h"
#include "shell/settings_resources.h"

namespace {

// Carries shape attributes between three forms: a binary token in a session, lines of script text,
// and the working set shape_attribute_set, which is applied to the selected shapes or stored as
// defaults. Each command reads its token into an AttributeValues and then prints, describes or
// executes it, while parsing text ends in writing a token. The table kForms drives these loops, so
// its order is also the order of the items in the tokens. Executing changes the working set first
// and records the command from that set afterwards, so the stored values are recorded rather than
// the incoming ones.
constexpr int kNumericCount = kShapeAttrFlatness + 1; // every attribute but the name
// One 16-bit flag per attribute comes before the items, 26 bytes for the thirteen. With five
// two-byte items, seven four-byte items and 256 bytes of name, the payload can reach 320 bytes.
constexpr int32_t kFlagsBytes = 2 * kShapeAttrCount;
constexpr int32_t kNameItemMax = 256;
// The largest 214 payload: the flags, every numeric item and a full name.
constexpr int32_t kSetShapeAttrPayloadMax = kFlagsBytes + 5 * 2 + 7 * 4 + kNameItemMax;
constexpr uint16_t kSetShapeAttrFlags = kTokenNeedsPicture;
constexpr uint16_t kSetDefShapeAttrFlags = kTokenFlagHeaderLike;
constexpr int16_t kNameLabel = 370;

// Switch and Short travel as 16-bit words, Color and Fixed as 32-bit items and Name as a counted
// string; the kind also chooses the clamping, the text and the editor's control.
enum class ItemKind : uint8_t { Switch, Color, Fixed, Short, Name };

// One row of kForms, looked up by attribute number. Color rows have no formats because their text
// is fixed in format_value, and the name has no defaults form because set_def_shape_attr does not
// carry it.
struct AttributeForm {
    ItemKind kind;
    const char* keyword;     // its line in set_shape_attr
    const char* def_keyword; // its name in set_def_shape_attr
    double minimum, maximum; // the text range (reals for 16.16 items)
    const char* format;      // the value in set_shape_attr
    const char* def_format;  // the value in set_def_shape_attr
    int16_t label;
    int32_t slider_step; // 16.16 items: the parameter editor's slider
    int16_t display_kind;
    // Kept apart from minimum, as the two can differ: flatness may be 0 in text, but its slider
    // starts at 1.
    double slider_minimum;
};

// Divided by 100, 256 or 10 it gives slider steps of 655, 256 and 6553 in 16.16 units, the
// division dropping any fraction.
constexpr int32_t kFixedOneStep = 0x10000;
// The rows must stay in the order of the kShapeAttr numbers: the loops index them directly, and
// the token items are written and read in this order with no names to identify them.
constexpr AttributeForm kForms[kShapeAttrCount] = {
    {ItemKind::Switch, "stroke", "stroke", 0, 1, "%d", "%d", 358, 0, 0, 0},
    {ItemKind::Color, "stroke_color", "s_color", 0, 255, nullptr, nullptr, 359, 0, 0, 0},
    {ItemKind::Fixed, "stroke_width", "s_width", 0, 50, "%4.1f", "%4.1f", 360, kFixedOneStep / 100, 2, 0},
    {ItemKind::Fixed, "stroke_opacity", "s_opacity", 0, 1, "%5.3f", "%5.3f", 361, kFixedOneStep / 256, 0, 0},
    {ItemKind::Short, "cap", "cap", 0, 2, "%d", "%d", 362, 0, 0, 0},
    {ItemKind::Short, "join", "join", 0, 2, "%d", "%d", 363, 0, 0, 0},
    {ItemKind::Fixed, "miter_limit", "m_limit", 0, 50, "%4.1f", "%4.1f", 364, kFixedOneStep / 10, 2, 0},
    {ItemKind::Switch, "fill", "fill", 0, 1, "%d", "%d", 365, 0, 0, 0},
    {ItemKind::Color, "fill_color", "f_color", 0, 255, nullptr, nullptr, 366, 0, 0, 0},
    {ItemKind::Fixed, "fill_opacity", "f_opacity", 0, 1, "%5.3f", "%5.3f", 367, kFixedOneStep / 256, 0, 0},
    {ItemKind::Switch, "even_odd_fill", "eo_fill", 0, 1, "%d", "%d", 368, 0, 0, 0},
    {ItemKind::Fixed, "flatness", "flatness", 0, 100, "%4.1f", "%3.0f", 369, kFixedOneStep, 1, 1},
    {ItemKind::Name, "shape_name", nullptr, 0, 0, "\"%s\"", nullptr, kNameLabel, 0, 0, 0},
};

// The lines of set_def_shape_attr: each line's keyword and its attributes.
struct DefaultsLine {
    const char* keyword;
    int first, last;
};
// Together the four lines cover each numeric attribute once and in order; a gap would leave that
// attribute at 0 in the token parsed from text.
constexpr DefaultsLine kDefaultsLines[] = {
    {"set_def_shape_attr", kShapeAttrStroked, kShapeAttrStrokeColor},
    {"set_def_shape_attr2", kShapeAttrStrokeWidth, kShapeAttrFilled},
    {"set_def_shape_attr3", kShapeAttrFillColor, kShapeAttrFillColor},
    {"set_def_shape_attr4", kShapeAttrFillOpacity, kShapeAttrFlatness},
};

int32_t fixed_of(double value)
{
    // Truncates toward zero: 0.5 becomes 32768. The bounds in kForms are whole numbers, so they
    // convert exactly.
    return int32_t(value * 65536.0);
}

// The values of one command, in attribute order; opacities as they travel.
struct AttributeValues {
    // Holds 0 or 1. In set_shape_attr it decides which items are written, read, printed and
    // applied; the values of absent attributes are ignored.
    uint8_t present[kShapeAttrCount] = {};
    int32_t values[kNumericCount] = {};
    uint8_t name[kNameItemMax] = {};
    int32_t position = 0;                    // where the payload starts in the session
    // Filled by the token readers alone, for describe_values.
    int32_t positions[kShapeAttrCount] = {}; // where each present item starts
};

// A value from the binary form within the text form's range.
int32_t clamp_value(const AttributeForm& form, int32_t value)
{
    // A stroke width of 60.0 arriving in a token becomes 50.0, a switch of 5 becomes 1, and a
    // colour loses its top byte. Out-of-range numbers are corrected here, whereas the text parser
    // is handed the range itself.
    switch (form.kind) {
    case ItemKind::Switch:
        return value != 0 ? 1 : 0;
    case ItemKind::Color:
        return int32_t(uint32_t(value) & 0x00FFFFFF);
    case ItemKind::Short:
        return std::clamp(value, int32_t(form.minimum), int32_t(form.maximum));
    case ItemKind::Fixed:
        return std::clamp(value, fixed_of(form.minimum), fixed_of(form.maximum));
    case ItemKind::Name:
        break;
    }
    return value;
}

void cut_name(uint8_t* name)
{
    name[0] = uint8_t(std::min<int>(name[0], kShapeNameMax));
}

int32_t item_size(const AttributeForm& form, const uint8_t* name)
{
    // The name is read only for the Name kind, so callers with numeric items may pass null.
    switch (form.kind) {
    case ItemKind::Switch:
    case ItemKind::Short:
        return 2;
    case ItemKind::Color:
    case ItemKind::Fixed:
        return 4;
    case ItemKind::Name:
        return int32_t(counted_string_stored_size(name[0]));
    }
    return 0;
}

int32_t working_value(const ShapeAttributeSet& s, int attribute)
{
    switch (attribute) {
    case kShapeAttrStroked:
        return s.stroked;
    case kShapeAttrStrokeColor:
        return int32_t(s.stroke_color);
    case kShapeAttrStrokeWidth:
        return s.stroke_width;
    case kShapeAttrStrokeOpacity:
        // Returned in stored form with no conversion back, so a token recorded from the working
        // set carries the opacity as it is stored there.
        return s.stroke_opacity;
    case kShapeAttrCap:
        return s.cap;
    case kShapeAttrJoin:
        return s.join;
    case kShapeAttrMiterLimit:
        return s.miter_limit;
    case kShapeAttrFilled:
        return s.filled;
    case kShapeAttrFillColor:
        return int32_t(s.fill_color);
    case kShapeAttrFillOpacity:
        return s.fill_opacity;
    case kShapeAttrEvenOdd:
        return s.even_odd;
    case kShapeAttrFlatness:
        return s.flatness;
    default:
        return 0;
    }
}

void set_working_value(ShapeAttributeSet& s, int attribute, int32_t v)
{
    switch (attribute) {
    case kShapeAttrStroked:
        s.stroked = uint8_t(v);
        break;
    case kShapeAttrStrokeColor:
        s.stroke_color = uint32_t(v);
        break;
    case kShapeAttrStrokeWidth:
        s.stroke_width = v;
        break;
    case kShapeAttrStrokeOpacity:
        s.stroke_opacity = stored_shape_opacity(v);
        break;
    case kShapeAttrCap:
        s.cap = int16_t(v);
        break;
    case kShapeAttrJoin:
        s.join = int16_t(v);
        break;
    case kShapeAttrMiterLimit:
        s.miter_limit = v;
        break;
    case kShapeAttrFilled:
        s.filled = uint8_t(v);
        break;
    case kShapeAttrFillColor:
        s.fill_color = uint32_t(v);
        break;
    case kShapeAttrFillOpacity:
        s.fill_opacity = stored_shape_opacity(v);
        break;
    case kShapeAttrEvenOdd:
        s.even_odd = uint8_t(v);
        break;
    case kShapeAttrFlatness:
        s.flatness = v;
        break;
    // The name and unknown numbers leave here, before the mixed flag is touched; the name goes
    // through set_working_name.
    default:
        return;
    }
    s.mixed[attribute] = false;
}

void set_working_name(ShapeAttributeSet& s, const uint8_t* name)
{
    std::memset(s.name, 0, sizeof s.name);
    // The copy takes at most kShapeNameMax characters plus the length byte, but that byte may
    // still hold the longer length, hence the cut that follows.
    std::memcpy(s.name, name, size_t(std::min<int>(name[0], kShapeNameMax)) + 1);
    cut_name(s.name);
    s.mixed[kShapeAttrName] = false;
}

AttributeValues values_from_working(const uint8_t present[kShapeAttrCount])
{
    AttributeValues v;
    for (int i = 0; i < kShapeAttrCount; ++i)
        v.present[i] = present[i] != 0 ? 1 : 0;
    // The numeric values are copied whether present or not; write_set_shape_attr skips the absent
    // ones and write_set_def_shape_attr needs them all.
    for (int i = 0; i < kNumericCount; ++i)
        v.values[i] = working_value(shape_attribute_set, i);
    std::memcpy(v.name, shape_attribute_set.name, sizeof shape_attribute_set.name);
    cut_name(v.name);
    return v;
}

// ---- the token form

bool write_item(ScriptTokenSink& sink, const AttributeForm& form, int32_t value, const uint8_t* name)
{
    switch (form.kind) {
    case ItemKind::Switch:
    case ItemKind::Short:
        return sink.word(int16_t(value));
    case ItemKind::Color: {
        const uint32_t color = uint32_t(value);
        return sink.put(&color, sizeof color, kItemRgb32);
    }
    case ItemKind::Fixed:
        return sink.put(&value, sizeof value, kItemInt32);
    case ItemKind::Name:
        return sink.counted(name);
    }
    return false;
}

bool read_item(ScriptPayloadReader& reader, const AttributeForm& form, int32_t* value, uint8_t* name)
{
    switch (form.kind) {
    case ItemKind::Switch:
    case ItemKind::Short: {
        // Read into a local first, so the caller's value changes only after a complete read and is
        // clamped on the way.
        int16_t word = 0;
        if (!reader.item(kItemWords16, &word, sizeof word))
            return false;
        *value = clamp_value(form, word);
        return true;
    }
    case ItemKind::Color:
    case ItemKind::Fixed: {
        int32_t word = 0;
        if (!reader.item(form.kind == ItemKind::Color ? kItemRgb32 : kItemInt32, &word, sizeof word))
            return false;
        *value = clamp_value(form, word);
        return true;
    }
    case ItemKind::Name:
        if (!reader.counted_string(name, kNameItemMax))
            return false;
        cut_name(name);
        return true;
    }
    return false;
}

bool write_set_shape_attr(Session* session, const AttributeValues& v)
{
    // The header states the length, so the items are sized before the first one is written. With
    // only stroke and stroke_width present, 34 grows by 2 and 4 to 40.
    int32_t length = kSetShapeAttrLeast;
    for (int i = 0; i < kShapeAttrCount; ++i)
        if (v.present[i])
            length += item_size(kForms[i], v.name);
    ScriptTokenSink sink(session);
    bool ok = sink.header(kTokenSetShapeAttr, 0, length);
    // Every flag is written, absent ones as 0, so the reader knows which items follow; after the
    // first failure nothing more is sent.
    for (int i = 0; i < kShapeAttrCount; ++i)
        ok = ok && sink.word(int16_t(v.present[i]));
    for (int i = 0; i < kShapeAttrCount; ++i)
        if (v.present[i])
            ok = ok && write_item(sink, kForms[i], i < kNumericCount ? v.values[i] : 0, v.name);
    return ok;
}

// The whole token is read and checked before anything is applied: its
// length must be 34 plus the items its flags announce.
bool read_set_shape_attr(Session* session, const ScriptToken& header, AttributeValues* v)
{
    // Checked before the payload is read, because the buffer below has a fixed size.
    if (header.length < kSetShapeAttrLeast ||
        header.length > kScriptTokenHeaderSize + kSetShapeAttrPayloadMax) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kSetShapeAttrPayloadMax> payload;
    if (!payload.read(session, header))
        return false;
    v->position = payload.position;
    for (uint8_t& present : v->present) {
        int16_t flag = 0;
        if (!payload.reader.item(kItemWords16, &flag, sizeof flag))
            return false;
        present = flag != 0 ? 1 : 0;
    }
    // The items start after the flags. With stroke and stroke_width present, they lie 26 and 28
    // bytes into the payload.
    int32_t at = v->position + kFlagsBytes;
    for (int i = 0; i < kShapeAttrCount; ++i) {
        if (!v->present[i])
            continue;
        v->positions[i] = at;
        int32_t* value = i < kNumericCount ? &v->values[i] : nullptr;
        int32_t unused = 0;
        if (!read_item(payload.reader, kForms[i], value != nullptr ? value : &unused, v->name))
            return false;
        at += item_size(kForms[i], v->name);
    }
    return payload.whole();
}

bool write_set_def_shape_attr(Session* session, const AttributeValues& v)
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(kTokenSetDefShapeAttr, 0, kSetDefShapeAttrLength);
    // No flags travel in this token, so all twelve items are written whatever present says.
    for (int i = 0; i < kNumericCount; ++i)
        ok = ok && write_item(sink, kForms[i], v.values[i], nullptr);
    return ok;
}

bool read_set_def_shape_attr(Session* session, const ScriptToken& header, AttributeValues* v)
{
    // The twelve items have fixed sizes, so only one length is acceptable.
    if (header.length != kSetDefShapeAttrLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kSetDefShapeAttrLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    v->position = payload.position;
    int32_t at = v->position;
    for (int i = 0; i < kNumericCount; ++i) {
        // Set so that describe_values shows each numeric attribute; the name's flag stays 0 and is
        // skipped.
        v->present[i] = 1;
        v->positions[i] = at;
        at += item_size(kForms[i], nullptr);
        if (!read_item(payload.reader, kForms[i], &v->values[i], nullptr))
            return false;
    }
    return payload.whole();
}

// ---- the text form

// One value as printed, after its name (when given) and a blank.
void format_value(char* out, size_t size, const AttributeForm& form, const char* format, const char* name,
                  int32_t value, const uint8_t* text)
{
    const int written = name != nullptr ? std::snprintf(out, size, "%s ", name) : 0;
    out += written;
    size -= size_t(written);
    switch (form.kind) {
    case ItemKind::Switch:
    case ItemKind::Short:
        std::snprintf(out, size, format, int(value));
        return;
    case ItemKind::Color:
        std::snprintf(out, size, "red %d green %d blue %d", int((value >> 16) & 0xFF),
                      int((value >> 8) & 0xFF), int(value & 0xFF));
        return;
    case ItemKind::Fixed:
        // A value of 0x18000 with "%4.1f" prints as 1.5, padded to four characters.
        std::snprintf(out, size, format, double(value) / 65536.0);
        return;
    case ItemKind::Name: {
        // The length byte is at most 255 and the buffer is zeroed, so the copied text is always
        // terminated.
        char plain[kNameItemMax] = {};
        std::memcpy(plain, text + 1, text[0]);
        std::snprintf(out, size, format, plain);
        return;
    }
    }
}

bool parse_value(const char** p, const AttributeForm& form, const char* name, int32_t* value, uint8_t* text)
{
    // A null name means the keyword in front of the value has already been consumed, as with the
    // lines of set_shape_attr; the defaults form passes the name to be matched here.
    switch (form.kind) {
    case ItemKind::Switch:
    case ItemKind::Short: {
        int16_t v = 0;
        if (!script_parse_short(p, name, &v, int16_t(form.minimum), int16_t(form.maximum)))
            return false;
        *value = v;
        return true;
    }
    case ItemKind::Color: {
        // Each channel takes 8 bits, red highest: red 255 green 128 blue 0 gives 0xFF8000.
        int16_t red = 0, green = 0, blue = 0;
        if ((name != nullptr && !script_parse_keyword(p, name)) ||
            !script_parse_short(p, "red", &red, 0, 255) || !script_parse_short(p, "green", &green, 0, 255) ||
            !script_parse_short(p, "blue", &blue, 0, 255))
            return false;
        *value = int32_t(uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue));
        return true;
    }
    case ItemKind::Fixed:
        return script_parse_fixed(p, name, value, form.minimum, form.maximum);
    case ItemKind::Name:
        if (!script_parse_string(p, text))
            return false;
        cut_name(text);
        return true;
    }
    return false;
}

bool print_set_shape_attr(const AttributeValues& v)
{
    char line[320];
    int at = std::snprintf(line, sizeof line, "set_shape_attr recordlist");
    // The flags go on the first line so that the parser knows which attribute lines to expect.
    for (int i = 0; i < kShapeAttrCount; ++i)
        at += std::snprintf(line + at, sizeof line - size_t(at), " %d", int(v.present[i]));
    std::snprintf(line + at, sizeof line - size_t(at), "\n");
    if (!print_text(line))
        return false;
    for (int i = 0; i < kShapeAttrCount; ++i) {
        if (!v.present[i])
            continue;
        const AttributeForm& form = kForms[i];
        // One byte less than the buffer, leaving room for the line feed appended next.
        format_value(line, sizeof line - 1, form, form.format, form.keyword,
                     i < kNumericCount ? v.values[i] : 0, v.name);
        std::strcat(line, "\n");
        if (!print_text(line))
            return false;
    }
    return print_text("end_shape_attributes\n");
}

bool parse_set_shape_attr(Session* session, const char** text)
{
    AttributeValues v;
    // The command word itself is already consumed when this runs, so the text stands at
    // recordlist.
    if (!script_parse_keyword(text, "recordlist"))
        return false;
    for (uint8_t& present : v.present) {
        int16_t flag = 0;
        if (!script_parse_short(text, nullptr, &flag, 0, 1))
            return false;
        present = uint8_t(flag);
    }
    if (!script_parse_end_of_line(text))
        return false;
    char line[256];
    // Absent attributes have no line, and the lines must come in table order.
    for (int i = 0; i < kShapeAttrCount; ++i) {
        if (!v.present[i])
            continue;
        const char* p = nullptr;
        int32_t unused = 0;
        if (!script_read_named_line(&p, line, kForms[i].keyword) ||
            !parse_value(&p, kForms[i], nullptr, i < kNumericCount ? &v.values[i] : &unused, v.name) ||
            !script_parse_end_of_line(&p))
            return false;
    }
    // The token is written only after the closing line has parsed, so a mistake in the text writes
    // nothing.
    const char* p = nullptr;
    return script_read_named_line(&p, line, "end_shape_attributes") && script_parse_end_of_line(&p) &&
           write_set_shape_attr(session, v);
}

bool print_set_def_shape_attr(const AttributeValues& v)
{
    for (const DefaultsLine& group : kDefaultsLines) {
        char line[320];
        size_t at = size_t(std::snprintf(line, sizeof line, "%s", group.keyword));
        for (int i = group.first; i <= group.last; ++i) {
            const AttributeForm& form = kForms[i];
            // Overwrites the terminator; format_value ends the string anew, and since it returns
            // no length, the end is found with strlen.
            line[at++] = ' ';
            format_value(line + at, sizeof line - at - 1, form, form.def_format, form.def_keyword,
                         v.values[i], nullptr);
            at = std::strlen(line);
        }
        std::snprintf(line + at, sizeof line - at, "\n");
        if (!print_text(line))
            return false;
    }
    return print_text("end_def_shape_attr\n");
}

bool parse_set_def_shape_attr(Session* session, const char** text)
{
    AttributeValues v;
    char line[256];
    for (const DefaultsLine& group : kDefaultsLines) {
        const char* p = nullptr;
        const char** cursor = text;
        // The first group continues the line that named the command, so it is read straight from
        // text. The other three each start a line of their own with its own keyword.
        if (group.first != kShapeAttrStroked) {
            if (!script_read_named_line(&p, line, group.keyword))
                return false;
            cursor = &p;
        }
        for (int i = group.first; i <= group.last; ++i)
            if (!parse_value(cursor, kForms[i], kForms[i].def_keyword, &v.values[i], nullptr))
                return false;
        if (!script_parse_end_of_line(cursor))
            return false;
    }
    const char* p = nullptr;
    return script_read_named_line(&p, line, "end_def_shape_attr") && script_parse_end_of_line(&p) &&
           write_set_def_shape_attr(session, v);
}

void describe_values(const AttributeValues& v)
{
    for (int i = 0; i < kShapeAttrCount; ++i) {
        if (!v.present[i])
            continue;
        const AttributeForm& form = kForms[i];
        // A position in the session rather than a copy of the value, so the description refers to
        // the item inside the token.
        const int32_t at = v.positions[i];
        switch (form.kind) {
        case ItemKind::Switch:
            describe_param_checkbox(form.label, at);
            break;
        case ItemKind::Color:
            describe_param_long(form.label, at);
            break;
        case ItemKind::Short:
            describe_param_short_range(form.label, at, int16_t(form.minimum), int16_t(form.maximum));
            break;
        case ItemKind::Fixed:
            describe_param_slider(form.label, at, fixed_of(form.slider_minimum), fixed_of(form.maximum),
                                  form.slider_step, form.display_kind);
            break;
        case ItemKind::Name:
            describe_param_bytes(form.label, at, item_size(form, v.name));
            break;
        }
    }
}

// ---- execution

bool execute_set_shape_attr(const AttributeValues& v)
{
    DocumentRecord* document = front_document();
    // With no front document there is nothing to change; the command still reports success, but it
    // is not recorded.
    if (document == nullptr)
        return true;
    (void)undo_begin(document, kUndoKindShapeAttributes, kLabelSetShapeAttr);
    // Runs before the loop, while the selected floaters still have their old attributes.
    apply_to_selected_floaters(keep_shape_attributes_cb, nullptr);
    for (int i = 0; i < kShapeAttrCount; ++i) {
        if (!v.present[i])
            continue;
        if (i == kShapeAttrName)
            set_working_name(shape_attribute_set, v.name);
        else
            set_working_value(shape_attribute_set, i, v.values[i]);
        // Receives only the attribute's number, so the new value has to be in the working set by
        // now.
        apply_shape_attribute(i);
    }
    undo_close_step();
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    // Must follow the loop, because the recorded values are taken from the working set and not
    // from v.
    record_set_shape_attr(v.present);
    return true;
}

bool execute_set_def_shape_attr(const AttributeValues& v)
{
    // Replaces all twelve numeric working values without consulting the present flags; the working
    // name is left alone.
    for (int i = 0; i < kNumericCount; ++i)
        set_working_value(shape_attribute_set, i, v.values[i]);
    store_shape_defaults();
    record_set_def_shape_attr();
    return true;
}

} // namespace

void load_shape_defaults(const ShapePrefs& prefs)
{
    ShapeRecord& r = default_shape_template;
    r.flags = clean_shape_attributes(prefs.default_flags);
    r.fill_color = prefs.fill_color & 0x00FFFFFF;
    r.stroke_color = prefs.stroke_color & 0x00FFFFFF;
    r.fill_opacity = uint16_t(prefs.fill_opacity);
    r.stroke_opacity = uint16_t(prefs.stroke_opacity);
    r.miter_limit = prefs.miter_limit;
    r.stroke_width = prefs.stroke_width;
    r.flatness = prefs.flatness;
    // Join goes in the high four bits, cap in the low four: join 1 and cap 2 give 0x12.
    r.stroke_ends = uint8_t((prefs.join_style & 0xF) << 4 | (prefs.cap_style & 0xF));
}

uint8_t set_shape_attr_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    AttributeValues v;
    // The header is used only by the three operations that start from a token; parsing starts from
    // context.text and produces a token instead.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_shape_attr", set_shape_attr_command);
        register_script_token(kTokenSetShapeAttr, set_shape_attr_command, kSetShapeAttrFlags);
        return 1;
    case kScriptOpParseText:
        return parse_set_shape_attr(session, context.text);
    case kScriptOpPrintText:
        return read_set_shape_attr(session, *header, &v) && print_set_shape_attr(v);
    case kScriptOpExecute:
        return read_set_shape_attr(session, *header, &v) && execute_set_shape_attr(v);
    case kScriptOpDescribe:
        if (!read_set_shape_attr(session, *header, &v))
            return 0;
        describe_values(v);
        return 1;
    }
    // An operation this command has no work for counts as success.
    return 1;
}

uint8_t set_def_shape_attr_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    AttributeValues v;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_def_shape_attr", set_def_shape_attr_command);
        register_script_token(kTokenSetDefShapeAttr, set_def_shape_attr_command, kSetDefShapeAttrFlags);
        return 1;
    case kScriptOpParseText:
        return parse_set_def_shape_attr(session, context.text);
    case kScriptOpPrintText:
        return read_set_def_shape_attr(session, *header, &v) && print_set_def_shape_attr(v);
    case kScriptOpExecute:
        return read_set_def_shape_attr(session, *header, &v) && execute_set_def_shape_attr(v);
    case kScriptOpDescribe:
        if (!read_set_def_shape_attr(session, *header, &v))
            return 0;
        describe_values(v);
        return 1;
    }
    return 1;
}

// Passes no session, unlike the text parser, which hands on its own. The values come from the
// working set at the moment of the call, so that set has to be up to date.
void record_set_shape_attr(const uint8_t present[13])
{
    (void)write_set_shape_attr(nullptr, values_from_working(present));
}

void record_set_def_shape_attr()
{
    // The last flag, the name's, is 0, because set_def_shape_attr has no name item.
    const uint8_t all[kShapeAttrCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    (void)write_set_def_shape_attr(nullptr, values_from_working(all));
}
