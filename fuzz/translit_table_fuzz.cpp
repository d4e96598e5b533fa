// fuzz/translit_table_fuzz.cpp: a 'TRSL' resource made of the input. The
// bytes after the table's two replacement lists serve as texts: once the
// table is installed they are converted from stored to native form and back
// in strings of every kind, so replacements that grow a text meet both a
// capacity that runs out and one that grows.
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "toolkit/qz_string.h"
#include "toolkit/translit_table.h"

namespace {

constexpr size_t kListsOffset = 512;

void check_string(const TQZString& s)
{
    fuzz_check(s.ByteLength() <= s.Capacity() && s.CharCount() <= s.ByteLength(),
               "a string stays within its capacity");
    fuzz_check(s.Text()[s.ByteLength()] == '\0', "a string stays terminated at its length");
}

// Every replacement text lies inside its list and holds no NUL.
void check_replacements(const TranslitTable& table)
{
    for (int which = 0; which < 2; ++which) {
        const uint8_t* list = table.list[which];
        for (int c = 0; c < 256; ++c) {
            const std::string_view text = table.Replacement(which, uint8_t(c));
            if (text.empty())
                continue;
            const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
            fuzz_check(list && begin > list && begin + text.size() <= list + 1 + list[0],
                       "a replacement lies inside its list");
            fuzz_check(std::memchr(text.data(), '\0', text.size()) == nullptr, "a replacement holds no NUL");
        }
        for (int c = 0; c < 256; ++c)
            fuzz_check(transliterate_char(uint8_t(c), which == 1) == table.map[which][c],
                       "transliterate_char reads the installed map");
    }
}

template <class String> void convert(const uint8_t* text, size_t size)
{
    String s(text, uint32_t(size));
    s.FromStoredForm();
    check_string(s);
    String stored;
    s.ToStoredForm(stored);
    check_string(stored);
    s.ToStoredForm(s);
    check_string(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool installed = install_translit_table(data, uint32_t(size));
    fuzz_check(installed == (current_translit_table() != nullptr), "a refused table installs nothing");
    if (!installed)
        return 0;
    check_replacements(*current_translit_table());

    const size_t list1 = kListsOffset + 1 + data[kListsOffset];
    const size_t textsAt = list1 + 1 + data[list1];
    fuzz_check(textsAt <= size, "an installed table's lists lie inside the resource");
    const uint8_t* texts = data + textsAt;
    const size_t textsSize = size - textsAt;
    convert<TQZString15>(texts, textsSize);
    convert<TQZString255>(texts, textsSize);
    convert<TQZDynamicString>(texts, textsSize);
    remove_translit_table();
    return 0;
}
