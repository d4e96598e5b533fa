// tests/materials/library_item_names.h: the counted names the portfolio and
// nozzle library tests hand to the code and read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace library_item_names {

// `text` as a counted string in a 256-byte buffer.
inline std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(1, uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.resize(256, 0);
    return out;
}

// The text of a counted string.
inline std::string text_of(const uint8_t* counted_text)
{
    return std::string(reinterpret_cast<const char*>(counted_text + 1), counted_text[0]);
}

} // namespace library_item_names
