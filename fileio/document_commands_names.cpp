// File names and the kinds their extensions give.
#include "fileio/document_commands.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "fileio/file_routing.h"
#include "toolkit/file_types.h"

namespace {

// Kind k is at index k - 1. Each entry is exactly four characters, which append_extension relies
// on when it copies four and adds 4 to the length.
constexpr const char* kExtensionOfKind[kFileKindCount] = {".RIF", ".TIF", ".PCT", ".PSD", ".BMP",
                                                          ".PCX", ".TGA", ".GIF", ".JPG", ".EPS"};

std::string counted_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// A format's first conversion (a '%' and the character after it) replaced
// by `value`; "%%" stands for itself.
std::string format_with(const std::string& format, const std::string& value)
{
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end has no character after it, so it is copied as it stands.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        // The character after '%' is dropped whatever it is. Conversions after the first leave
        // nothing behind.
        ++i;
        if (format[i] == '%') {
            out += '%';
        } else if (!filled) {
            out += value;
            filled = true;
        }
    }
    return out;
}

void set_counted(uint8_t* out, const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text.data(), length);
}

// The longest clone name kept whole, and where a longer one without a
// three-letter extension is cut.
constexpr size_t kCloneNameMax = 56;
constexpr size_t kCloneNameCut = 55;

} // namespace

void strip_extension(uint8_t* name)
{
    // Stopping at 2 keeps a leading dot from counting as an extension: ".tif" stays whole, while
    // "a.b.tif" becomes "a.b".
    for (int i = name[0]; i > 1; --i)
        if (name[i] == '.') {
            name[0] = uint8_t(i - 1);
            return;
        }
}

void append_extension(uint8_t* name, int16_t kind, bool lower_case)
{
    // The length must still fit its one byte, so a name over 251 characters is left unchanged, as
    // it is for an unknown kind.
    if (kind < 1 || kind > kFileKindCount || name[0] + 4 > 255)
        return;
    const char* extension = kExtensionOfKind[kind - 1];
    for (int i = 0; i < 4; ++i) {
        const char c = extension[i];
        name[name[0] + 1 + i] = uint8_t(lower_case && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    name[0] = uint8_t(name[0] + 4);
}

int16_t kind_of_file_name(const uint8_t* name)
{
    TypeCode type = 0;
    file_type_for_name(name, &type);
    const int16_t kind = type != 0 ? file_kind_of_type(type) : 0;
    return kind != 0 ? kind : int16_t(-1);
}

bool name_has_kind(const uint8_t* name, int16_t kind)
{
    return kind_of_file_name(name) == kind;
}

// Returns 0 for a match and 1 for none, like a comparison. A pattern without '%' matches nothing.
int16_t name_matches_pattern(const uint8_t* pattern, const uint8_t* name)
{
    const std::string format = counted_text(pattern);
    if (format.find('%') == std::string::npos)
        return 1;
    const std::string fixed = format_with(format, "");
    const std::string text = counted_text(name);
    // Something must stand in the conversion's place: with "Copy of %s", the name "Copy of " alone
    // is no match.
    if (fixed.size() >= text.size())
        return 1;
    if (format[0] == '%')
        return text.compare(text.size() - fixed.size(), fixed.size(), fixed) == 0 ? 0 : 1;
    return text.compare(0, fixed.size(), fixed) == 0 ? 0 : 1;
}

void clone_name_for(const uint8_t* format, const uint8_t* source_name, uint8_t* out)
{
    std::string name = format_with(counted_text(format), counted_text(source_name));
    if (name.size() > kCloneNameMax) {
        // The name has at least 57 characters here, so the index cannot go below zero.
        const size_t dot = name.size() - 4;
        const bool three_letters = name[dot] == '.' && std::isalpha(uint8_t(name[dot + 1])) &&
                                   std::isalpha(uint8_t(name[dot + 2])) &&
                                   std::isalpha(uint8_t(name[dot + 3]));
        // A 60-character name ending in ".tif" keeps 56 characters and ends at 59 with "xxx".
        // Without such an ending it keeps 55 and ends at 58.
        name.resize(three_letters ? dot : kCloneNameCut);
        name += "xxx";
    }
    set_counted(out, name);
}
