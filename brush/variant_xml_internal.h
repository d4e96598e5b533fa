// brush/variant_xml_internal.h: the brush definition's attribute table, its
// value names and flag names, and the conversions between record fields and
// attribute texts, shared by the definition's reader and writer.
#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

struct BrushVariant;

// Twelve groups (the last one only read), 124 attribute ids.
constexpr int kXmlGroupCount = 12;
constexpr int kXmlWrittenGroupCount = 11;
constexpr int kXmlAttributeIds = 124;
// The group `diffuse-direction-accentuation` stops in, and its attributes'
// id (it has none).
constexpr int kXmlNoId = -1;

// The element names of the groups, by index.
extern const char* const kXmlGroupNames[kXmlGroupCount];
// The message for an attribute the group does not define.
int16_t xml_unknown_attribute_message(int group);

// A value that the file spells by name. Values without a name are written
// by `unnamed`; `plugin_base` + n reads from "Plugin-" and n (0 to 100)
// where a plug-in form exists.
enum class XmlUnnamed : uint8_t { kEmpty, kFirstName, kPlugin };
struct XmlValueNames {
    int32_t first = 0;                       // the value of names[0]
    std::span<const char* const> names;      // null: the value has no name
    XmlUnnamed unnamed = XmlUnnamed::kEmpty; // how a value without a name is written
    int32_t plugin_base = 0;                 // for kPlugin
    int16_t msg_unknown = 0;                 // no name matched
    int16_t msg_plugin_digit = 0;            // a non-digit after "Plugin-" (kPlugin)
    int16_t msg_plugin_range = 0;            // a plug-in number above 100 (kPlugin)
};

// A bit of a flag word with its name, in the order the file writes them.
struct XmlFlag {
    uint32_t bit = 0;
    const char* name = nullptr;
};
struct XmlFlagNames {
    std::span<const XmlFlag> flags;
    int16_t msg_unknown = 0;   // a token names no bit (reported, the token skipped)
    int16_t msg_not_ended = 0; // the text goes on after the names (the value refused)
};

// How an attribute's text reads and writes.
enum class XmlKind : uint8_t {
    kReal,     // printf format, the number grammar
    kAngle,    // radians in the record, degrees in the file
    kInteger,  // a 16-bit field; the version is written as 8
    kVersion,  // the version: read as an integer, always written as 8
    kTruth,    // a bool byte
    kName,     // XmlValueNames
    kFlags,    // XmlFlagNames
    kColor,    // 0x00RRGGBB
    kTypeCode, // four characters
    kHexData,  // 44 bytes
    kText,     // a counted string
    kIgnored,  // any text, not stored
    kStop,     // ends the handling of its element
};
// How the field is stored.
enum class XmlField : uint8_t { kNone, kU8, kI16, kI32, kU32, kF32, kCounted };

struct XmlAttribute {
    const char* name = nullptr;
    int8_t group = 0;
    int8_t id = kXmlNoId;
    XmlKind kind = XmlKind::kReal;
    XmlField field = XmlField::kNone;
    uint16_t offset = 0;          // in BrushVariant
    uint8_t text_max = 0;         // characters a counted string holds
    bool written = true;          // false: read only
    const char* format = nullptr; // reals and angles
    const XmlValueNames* names = nullptr;
    const XmlFlagNames* flags = nullptr;
    bool has_default = false;
    float default_value = 0;                             // radians for angles, 0 or 1 for truths
    float low = -std::numeric_limits<float>::infinity(); // values from files are clamped to these
    float high = std::numeric_limits<float>::infinity();
};

// Every attribute, in the order the file writes them, group by group.
std::span<const XmlAttribute> xml_attributes();
// The attribute `name` of `group`, or null.
const XmlAttribute* xml_group_attribute(int group, std::string_view name);
// The attribute with `id` (0 to 123).
const XmlAttribute& xml_attribute_by_id(int id);

// Where a conversion reports a problem that does not stop it.
class XmlMessageSink {
  public:
    virtual void Message(int16_t message) = 0;

  protected:
    ~XmlMessageSink() = default;
};

// The names of the fields spelt by name, and of the flag words.
extern const XmlValueNames kXmlDabTypeNames;
extern const XmlValueNames kXmlBrushSourceNames;
extern const XmlValueNames kXmlStrokeTypeNames;
extern const XmlValueNames kXmlMethodNames;
extern const XmlValueNames kXmlLiquidInkNames;
extern const XmlValueNames kXmlProfileNames;
extern const XmlValueNames kXmlDepthMethodNames;
extern const XmlValueNames kXmlColorVariabilityNames;
extern const XmlValueNames kXmlExpressionNames;
extern const XmlValueNames kXmlCloneTypeNames;
extern const XmlFlagNames kXmlDabFlagNames;
extern const XmlFlagNames kXmlBehaviorFlagNames;
extern const XmlFlagNames kXmlPenControlFlagNames;
extern const XmlFlagNames kXmlDrawToFlagNames;
extern const XmlFlagNames kXmlCloneFlagNames;
extern const XmlFlagNames kXmlBrushControlFlagNames;
extern const XmlFlagNames kXmlBrushControlFlag2Names;

// Names and flag lists: 0 or the message that refuses the text.
int16_t parse_xml_name(const XmlValueNames& names, std::string_view text, int32_t& out);
void format_xml_name(const XmlValueNames& names, int32_t value, std::string& out);
int16_t parse_xml_flags(const XmlFlagNames& names, std::string_view text, XmlMessageSink& sink,
                        uint32_t& out);
void format_xml_flags(const XmlFlagNames& names, uint32_t bits, std::string& out);

// Converts `text` (ISO-8859-1; `latin1` false when the attribute held a
// character outside that set) into the attribute's field. 0 when stored,
// else the message that refuses it, the field unchanged.
int16_t store_xml_value(const XmlAttribute& attribute, std::string_view text, bool latin1,
                        XmlMessageSink& sink, BrushVariant& variant);
// Stores the attribute's default (has_default must be set).
void store_xml_default(const XmlAttribute& attribute, BrushVariant& variant);
// Appends the field's text, unescaped.
void format_xml_value(const XmlAttribute& attribute, const BrushVariant& variant, std::string& out);
