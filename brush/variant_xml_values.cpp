// brush/variant_xml_values.cpp: an attribute's text to and from its field of
// the variant record, by the attribute's kind.
#include "brush/variant_xml_internal.h"

#include "brush/brush_param_table.h"
#include "brush/variant_record.h"
#include "brush/variant_xml.h"
#include "brush/variant_xml_numbers.h"

#include <algorithm>
#include <cstring>

namespace {

// The version the writer always writes.
constexpr int16_t kWrittenVersion = 8;

uint8_t* field_of(BrushVariant& variant, const XmlAttribute& a)
{
    return reinterpret_cast<uint8_t*>(&variant) + a.offset;
}

const uint8_t* field_of(const BrushVariant& variant, const XmlAttribute& a)
{
    return reinterpret_cast<const uint8_t*>(&variant) + a.offset;
}

template <class T> T load(const BrushVariant& variant, const XmlAttribute& a)
{
    T value;
    std::memcpy(&value, field_of(variant, a), sizeof value);
    return value;
}

// Writes sizeof T bytes: a T wider than the field would run over its neighbour. The caller picks
// T, either from the kind or, in store_integer, from a.field.
template <class T> void store(BrushVariant& variant, const XmlAttribute& a, T value)
{
    std::memcpy(field_of(variant, a), &value, sizeof value);
}

// The integer fields as one signed value.
int64_t load_integer(const BrushVariant& variant, const XmlAttribute& a)
{
    switch (a.field) {
    case XmlField::kU8:
        return load<uint8_t>(variant, a);
    case XmlField::kI16:
        return load<int16_t>(variant, a);
    case XmlField::kI32:
        return load<int32_t>(variant, a);
    case XmlField::kU32:
        return load<uint32_t>(variant, a);
    case XmlField::kNone:
    case XmlField::kF32:
    case XmlField::kCounted:
        return 0;
    }
    return 0;
}

// Stores the low bits of `value` in the integer field.
void store_integer(BrushVariant& variant, const XmlAttribute& a, int64_t value)
{
    // Values that need 32 bits come back unchanged through kI32: flags 0x80000000 are stored as
    // -2147483648, and the cast to uint32_t in format_xml_value gives 0x80000000 again.
    switch (a.field) {
    case XmlField::kU8:
        store(variant, a, static_cast<uint8_t>(value));
        return;
    case XmlField::kI16:
        store(variant, a, static_cast<int16_t>(value));
        return;
    case XmlField::kI32:
        store(variant, a, static_cast<int32_t>(value));
        return;
    case XmlField::kU32:
        store(variant, a, static_cast<uint32_t>(value));
        return;
    case XmlField::kNone:
    case XmlField::kF32:
    case XmlField::kCounted:
        return;
    }
}

// A float from the file, clamped to the attribute's range and to the
// slider range of the parameter that sets the field.
void store_real(BrushVariant& variant, const XmlAttribute& a, float value)
{
    // An angle arrives here in radians, so its low and high must be radians too. A value out of
    // range is no fault: with a range of 0 to 1, 1.5 is stored as 1 and no message follows.
    value = std::clamp(value, a.low, a.high);
    float low = 0, high = 0;
    // Without a slider range for this offset, the first clamp stands alone.
    if (brush_param_field_range(a.offset, &low, &high))
        value = std::clamp(value, low, high);
    store(variant, a, value);
}

// Both checks come before the first write, so a refused text leaves the field as it was.
int16_t store_text(BrushVariant& variant, const XmlAttribute& a, std::string_view text, bool latin1)
{
    if (!latin1)
        return kXmlMsgTextNotLatin1;
    if (text.size() > a.text_max)
        return kXmlMsgTextTooLong;
    uint8_t* field = field_of(variant, a);
    // The field is a length byte followed by text_max bytes. Clearing it whole removes the tail of
    // a longer earlier text: "Oil" becomes 3, 'O', 'i', 'l' and zeros. The length byte can count
    // to 255, so text_max must not exceed that.
    std::memset(field, 0, std::size_t(a.text_max) + 1);
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
    return 0;
}

} // namespace

// Numbers, names, flags and colours are parsed into a local and stored only when the message is 0,
// so a faulty value leaves the field as it was. latin1 matters to kText alone: the other kinds
// parse the text as it came.
int16_t store_xml_value(const XmlAttribute& a, std::string_view text, bool latin1, XmlMessageSink& sink,
                        BrushVariant& variant)
{
    int16_t message = 0;
    switch (a.kind) {
    case XmlKind::kReal:
    case XmlKind::kAngle: {
        float value = 0;
        message = parse_xml_real(text, value);
        // Converted to radians before the clamp: 90 becomes about 1.5708.
        if (message == 0)
            store_real(variant, a, a.kind == XmlKind::kAngle ? value * kXmlRadiansPerDegree : value);
        return message;
    }
    case XmlKind::kInteger:
    case XmlKind::kVersion: {
        int16_t value = 0;
        message = parse_xml_integer(text, value);
        if (message == 0)
            store(variant, a, value);
        return message;
    }
    case XmlKind::kTruth: {
        bool value = false;
        message = parse_xml_truth(text, value);
        if (message == 0)
            store(variant, a, static_cast<uint8_t>(value ? 1 : 0));
        return message;
    }
    case XmlKind::kName: {
        int32_t value = 0;
        message = parse_xml_name(*a.names, text, value);
        if (message == 0)
            store_integer(variant, a, value);
        return message;
    }
    // Only this kind is given the sink, so parse_xml_flags can report through it besides the
    // message it returns.
    case XmlKind::kFlags: {
        uint32_t bits = 0;
        message = parse_xml_flags(*a.flags, text, sink, bits);
        if (message == 0)
            store_integer(variant, a, bits);
        return message;
    }
    case XmlKind::kColor: {
        uint32_t rgb = 0;
        message = parse_xml_color(text, rgb);
        if (message == 0)
            store(variant, a, rgb);
        return message;
    }
    case XmlKind::kTypeCode: {
        uint32_t code = 0;
        message = parse_xml_type_code(text, code);
        if (message == 0)
            store(variant, a, code);
        return message;
    }
    case XmlKind::kHexData:
        return parse_xml_hex_data(
            text, std::span<uint8_t, kXmlHexDataBytes>(field_of(variant, a), kXmlHexDataBytes));
    case XmlKind::kText:
        return store_text(variant, a, text, latin1);
    // Returning 0 keeps an ignored attribute free of messages; read_group still marks it as seen.
    // kStop does not get here from read_group, which returns first.
    case XmlKind::kIgnored:
    case XmlKind::kStop:
        return 0;
    }
    return 0;
}

void store_xml_default(const XmlAttribute& a, BrushVariant& variant)
{
    // Chosen by field, not by kind, so the default of an angle has to be in radians, and it is
    // stored without a clamp.
    switch (a.field) {
    case XmlField::kF32:
        store(variant, a, a.default_value);
        return;
    case XmlField::kU8:
        store(variant, a, static_cast<uint8_t>(a.default_value != 0 ? 1 : 0));
        return;
    // Nothing is written for these, so the field keeps what the caller's record held before the
    // read.
    case XmlField::kNone:
    case XmlField::kI16:
    case XmlField::kI32:
    case XmlField::kU32:
    case XmlField::kCounted:
        return;
    }
}

void format_xml_value(const XmlAttribute& a, const BrushVariant& variant, std::string& out)
{
    switch (a.kind) {
    case XmlKind::kReal:
        format_xml_real(load<float>(variant, a), a.format, out);
        return;
    case XmlKind::kAngle:
        // The inverse of the conversion in store_xml_value; a field of 1.5708 is printed as about
        // 90.
        format_xml_real(load<float>(variant, a) * kXmlDegreesPerRadian, a.format, out);
        return;
    case XmlKind::kInteger:
        out.append(std::to_string(load<int16_t>(variant, a)));
        return;
    case XmlKind::kVersion:
        // The record's own version is not printed, so a file that is read and written again
        // carries 8.
        out.append(std::to_string(kWrittenVersion));
        return;
    case XmlKind::kTruth:
        out.append(load<uint8_t>(variant, a) != 0 ? "True" : "False");
        return;
    case XmlKind::kName:
        format_xml_name(*a.names, static_cast<int32_t>(load_integer(variant, a)), out);
        return;
    case XmlKind::kFlags:
        format_xml_flags(*a.flags, static_cast<uint32_t>(load_integer(variant, a)), out);
        return;
    case XmlKind::kColor:
        format_xml_color(load<uint32_t>(variant, a), out);
        return;
    case XmlKind::kTypeCode:
        format_xml_type_code(load<uint32_t>(variant, a), out);
        return;
    case XmlKind::kHexData:
        format_xml_hex_data(
            std::span<const uint8_t, kXmlHexDataBytes>(field_of(variant, a), kXmlHexDataBytes), out);
        return;
    case XmlKind::kText: {
        // A length byte past the field (a damaged record) is cut to the field.
        const uint8_t* field = field_of(variant, a);
        const std::size_t length = std::min<std::size_t>(field[0], a.text_max);
        out.append(reinterpret_cast<const char*>(field + 1), length);
        return;
    }
    case XmlKind::kIgnored:
    case XmlKind::kStop:
        return;
    }
}
