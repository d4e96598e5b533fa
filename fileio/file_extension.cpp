/*
 * Looks up the type in the shared file-type table, compares what follows the name's last dot with
 * the entry's extension, and appends the extension in place where they differ, cutting a long name
 * first.
 */
#include "fileio/file_extension.h"

#include <algorithm>
#include <cstring>

#include "toolkit/file_types.h"

namespace {

// A counted string holds at most 255 characters after its length byte.
constexpr int32_t kLargestCountedBuffer = 256;
// The extension compared and appended: at most three characters.
constexpr int32_t kExtensionCompared = 3;

// The walk ends at the first entry whose type is 0, so type 0 itself is never found.
const FileTypeEntry* file_type_entry_of(uint32_t type)
{
    for (const FileTypeEntry& entry : g_fileTypeTable) {
        if (entry.type == 0)
            break;
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

uint8_t upper_ascii(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

} // namespace

bool set_file_extension_for_type(uint8_t* name, uint32_t type, bool replace, int32_t capacity)
{
    const FileTypeEntry* entry = file_type_entry_of(type);
    if (entry == nullptr || capacity < 5)
        return false;
    capacity = std::min(capacity, kLargestCountedBuffer);
    const int32_t extension_length =
        int32_t(std::min<size_t>(strnlen(entry->extension, sizeof entry->extension), kExtensionCompared));
    int32_t length = name[0];
    int32_t dot = 0;
    for (int32_t i = length; i >= 1; --i) {
        if (name[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot != 0) {
        const int32_t after = length - dot;
        if (!replace && after >= 1)
            return false;
        // Testing the lengths first keeps "tiff" from matching TIF. Only the name's letters are
        // raised, so the table's must already be capitals.
        bool same = after == extension_length;
        for (int32_t i = 0; same && i < extension_length; ++i)
            same = upper_ascii(name[dot + 1 + i]) == uint8_t(entry->extension[i]);
        if (same)
            return false;
    }
    // Room for "." and three letters after the length byte.
    if (length + 4 >= capacity)
        length = capacity - 5;
    // With a capacity of 32, a length of 28 has been cut to 27: the dot goes to 28 and three
    // letters to 29 to 31, the buffer's last byte.
    name[length + 1] = '.';
    std::memcpy(name + length + 2, entry->extension, size_t(extension_length));
    name[0] = uint8_t(length + 1 + extension_length);
    return true;
}
