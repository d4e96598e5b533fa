// toolkit/translit_table.h: the character transliteration between native text
// and the stored form of toolkit strings.
//
// Map 0 turns stored text into native text, map 1 native into stored. An
// entry of 0 drops the character, kTranslitReplace replaces it by the text
// its map's replacement list gives for it, any other value is the character
// to write. Not thread-safe: the installed table is a process global.
#pragma once
#include <cstdint>
#include <string_view>

constexpr uint8_t kTranslitDrop = 0;
constexpr uint8_t kTranslitReplace = 27;

struct TranslitTable {
    TranslitTable() = default;
    ~TranslitTable();
    TranslitTable(const TranslitTable&) = delete;
    TranslitTable& operator=(const TranslitTable&) = delete;

    // Fills the maps and lists from a 'TRSL' resource: bytes 0-255 map 0 and
    // 256-511 map 1, each stored transposed (the entry for 16 x row + column
    // at 16 x column + row); at 512 replacement list 0, then list 1, each a
    // length byte and that many bytes. False, with the table unchanged, when
    // the resource is shorter than 514 bytes, a list runs past its end, or a
    // list cannot be copied.
    [[nodiscard]] bool Load(const uint8_t* data, uint32_t size);

    // The replacement text for character c in list `which`, or empty when the
    // list has none for it.
    std::string_view Replacement(int which, uint8_t c) const;

    uint8_t map[2][256] = {};
    // Heap copies of the counted replacement lists (length byte, then entries
    // of a source character, its text and a NUL), or null when empty.
    uint8_t* list[2] = {nullptr, nullptr};
};

// Null until install_translit_table succeeds.
extern TranslitTable* g_translitTable;

// Builds a table from resource bytes and installs it in place of any other;
// false (nothing installed, an older table kept) when the bytes are refused
// or memory runs out.
[[nodiscard]] bool install_translit_table(const uint8_t* data, uint32_t size);
void remove_translit_table();
const TranslitTable* current_translit_table();
// The entry of map 1 (direction true) or map 0 for character c, 0 and 27
// included; c itself when no table is installed.
uint8_t transliterate_char(uint8_t c, bool direction);
