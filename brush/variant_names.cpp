// brush/variant_names.cpp: the library and variant names old scripts use,
// and their present forms (string lists 3 and 16 of the localized library).
#include "brush/variant_selection.h"

#include <cctype>
#include <iterator>

#include "brush/variant_selection_internal.h"
#include "platform/okt_resources.h"
#include "toolkit/counted_string.h"
#include "toolkit/file_types.h"

namespace {

constexpr int16_t kReplacementList = 16;
// The (present, old) library-name pairs of the file-name list.
constexpr int16_t kLibraryPairs[][2] = {{1, 2},   {30, 31}, {46, 47}, {48, 49}, {50, 51},
                                        {52, 53}, {54, 55}, {56, 57}, {58, 59}};
// Each replacement: old category, old variant, new category, new variant.
constexpr int16_t kReplacementFirsts[] = {1, 5};
constexpr uint32_t kOldLibraryType = 0x51575042; // 'QWPB'

// Copies `to` over `name` when `name` equals `from`; an empty `from` never
// matches. True when it replaced.
bool replace_equal(uint8_t* name, int16_t from, int16_t to)
{
    CountedString text{};
    OktGetIndString(text, kFileNamesList, from);
    if (text[0] == 0 || !pstr_equal(name, text))
        return false;
    OktGetIndString(text, kFileNamesList, to);
    pstr_copy(name, text);
    return true;
}

// "." and the old library file's extension in lower case, appended.
void append_old_extension(uint8_t* name)
{
    for (const FileTypeEntry* entry = g_fileTypeTable; entry->type != 0; ++entry) {
        if (entry->type != kOldLibraryType)
            continue;
        CountedString extension{};
        extension[++extension[0]] = '.';
        for (const char* c = entry->extension; *c != '\0' && extension[0] < 5; ++c)
            extension[++extension[0]] = uint8_t(std::tolower(uint8_t(*c)));
        pstr_append(name, extension);
        return;
    }
}

} // namespace

// Only the first pair that matches applies, so two pairs naming each other
// cannot turn a name back and forth.
void map_library_name_from_old(uint8_t* name)
{
    for (const auto& pair : kLibraryPairs)
        if (replace_equal(name, pair[1], pair[0]))
            return;
}

void map_library_name_to_old(uint8_t* name)
{
    for (const auto& pair : kLibraryPairs) {
        if (replace_equal(name, pair[0], pair[1])) {
            append_old_extension(name);
            return;
        }
    }
}

bool replace_old_variant_name(uint8_t* category, uint8_t* variant, uint32_t* used)
{
    for (std::size_t i = 0; i < std::size(kReplacementFirsts); ++i) {
        const int16_t first = kReplacementFirsts[i];
        if (*used & (1u << i))
            continue;
        CountedString old_category{}, old_variant{};
        OktGetIndString(old_category, kReplacementList, first);
        OktGetIndString(old_variant, kReplacementList, int16_t(first + 1));
        if (old_category[0] == 0 || !pstr_equal(category, old_category) || !pstr_equal(variant, old_variant))
            continue;
        OktGetIndString(category, kReplacementList, int16_t(first + 2));
        OktGetIndString(variant, kReplacementList, int16_t(first + 3));
        *used |= 1u << i;
        return true;
    }
    return false;
}
