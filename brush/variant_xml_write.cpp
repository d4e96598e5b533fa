// brush/variant_xml_write.cpp: printing a variant record as its brush
// definition file.
#include "brush/variant_xml.h"

#include "brush/variant_record.h"
#include "brush/variant_xml_internal.h"

#include "toolkit/qz_iostream.h"

#include <cstring>
#include <string>

namespace {

constexpr char kLineEnd[] = "\n";
constexpr int kPluginGroup = 9;

// Appends `raw` as the text of a double-quoted attribute: the characters the
// parser would take as markup become references, and the line breaks and
// tabs that attribute normalisation would turn into blanks become character
// references, so the text reads back as written. The other control
// characters cannot appear in an XML file at all and are written as '?'.
void append_escaped(std::string_view raw, std::string& out)
{
    for (const char c : raw) {
        switch (c) {
        case '"':
            out.append("&quot;");
            break;
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '\t':
            out.append("&#9;");
            break;
        case '\n':
            out.append("&#10;");
            break;
        case '\r':
            out.append("&#13;");
            break;
        default:
            out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
            break;
        }
    }
}

// The plug-in references are kept only while a static dab uses them.
void clear_unused_plugins(BrushVariant& v)
{
    const bool static_dab = v.dab_type <= kLastStaticDabType;
    if (!static_dab || (v.pen_control_flags & kPenControlPluginFloater) == 0) {
        std::memset(v.pf_identifier, 0, sizeof v.pf_identifier);
        v.pf_res_type = 0;
        std::memset(v.pf_private_data, 0, sizeof v.pf_private_data);
    }
    if (!static_dab || (v.pen_control_flags & kPenControlPluginBrush) == 0) {
        std::memset(v.identifier, 0, sizeof v.identifier);
        v.res_type = 0;
        std::memset(v.private_data, 0, sizeof v.private_data);
    }
}

void write_group(int group, const BrushVariant& variant, std::string& out, std::string& value)
{
    out.append("\t<").append(kXmlGroupNames[group]).append(kLineEnd);
    const XmlAttribute* last = nullptr;
    for (const XmlAttribute& a : xml_attributes()) {
        if (a.group == group && a.written)
            last = &a;
    }
    for (const XmlAttribute& a : xml_attributes()) {
        if (a.group != group || !a.written)
            continue;
        value.clear();
        format_xml_value(a, variant, value);
        out.append("\t\t").append(a.name).append("=\"");
        append_escaped(value, out);
        out.append(&a == last ? "\">" : "\"").append(kLineEnd);
    }
    out.append("\t</").append(kXmlGroupNames[group]).append(">").append(kLineEnd);
}

} // namespace

void WriteXml(BrushVariant& variant, TQZiostream& out)
{
    std::string text;
    std::string value;
    text.reserve(8192);
    text.append("<?xml version=\"1.0\"?>").append(kLineEnd);
    text.append("<!-- Lumarti 8 Brush Definition -->").append(kLineEnd);
    text.append("<lumarti-brush-definition>").append(kLineEnd);
    for (int group = 0; group < kXmlWrittenGroupCount; ++group) {
        if (group == kPluginGroup)
            clear_unused_plugins(variant);
        write_group(group, variant, text, value);
    }
    text.append("</lumarti-brush-definition>").append(kLineEnd);
    out.Write(text.data(), static_cast<int32_t>(text.size()));
}
