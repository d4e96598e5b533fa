#include "toolkit/label_width.h"

#include "platform/okt_fonts.h"
#include "toolkit/mb_chars.h"

namespace {

// The ellipsis of the Roman code page, and the two-byte one of the Japanese code page.
constexpr uint8_t kEllipsis = 0xC9;
constexpr uint8_t kEllipsisDoubleByte[] = {2, 0x81, 0x63};

// Whether the byte at `offset` of the counted string's characters starts a
// two-byte character of the system's code page.
bool is_lead_byte_at(const uint8_t* text, int offset)
{
    return mb_byte_type(text + 1, int16_t(offset)) == -1;
}

} // namespace

bool truncate_pstr_to_width(uint8_t* text, int16_t max_width)
{
    if (OktStringWidth(text) <= max_width)
        return false;
    const bool japanese = is_japanese_system();
    const int ellipsis_bytes = japanese ? 2 : 1;
    const int budget = max_width - (japanese ? OktStringWidth(kEllipsisDoubleByte) : OktCharWidth(kEllipsis));
    // The first character is never removed, even when it alone is too wide.
    const int first_char_bytes = text[0] > 1 && is_lead_byte_at(text, 0) ? 2 : 1;
    while (text[0] > first_char_bytes && (OktStringWidth(text) > budget || text[0] + ellipsis_bytes > 255)) {
        --text[0];
        // A removal that leaves the first byte of a two-byte character at the
        // end takes that byte too.
        if (is_lead_byte_at(text, text[0] - 1))
            --text[0];
    }
    if (japanese) {
        text[++text[0]] = kEllipsisDoubleByte[1];
        text[++text[0]] = kEllipsisDoubleByte[2];
    } else {
        text[++text[0]] = kEllipsis;
    }
    return true;
}
