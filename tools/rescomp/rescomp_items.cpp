// Blocks of plain items, and the lists of strings and patterns.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

// Appends the bytes of a braced run of hexadecimal words to `data`, which is not cleared first.
// Spaces may separate bytes but not split one: `{ 0A 1B2C }` gives three bytes, `{ 0 A }` fails
// and `{ }` gives none. Bytes read before a failure stay in `data`.
Result hex_block(Parser& p, std::vector<uint8_t>& data)
{
    if (auto f = p.expect(Tok::Open, "'{'"))
        return f;
    while (p.peek().kind == Tok::Word) {
        const std::string& w = p.peek().word;
        if (w.size() % 2 != 0)
            return p.fail("hexadecimal bytes come in pairs of digits");
        for (size_t k = 0; k < w.size(); k += 2) {
            // A word may also hold signs, underscores and other letters, for which hex_digit gives
            // -1. `3F` becomes 3 * 16 + 15 = 63.
            const int hi = hex_digit(w[k]), lo = hex_digit(w[k + 1]);
            if (hi < 0 || lo < 0)
                return p.fail("'" + w + "' is not hexadecimal");
            data.push_back(uint8_t(hi * 16 + lo));
        }
        p.take();
    }
    return p.expect(Tok::Close, "'}'");
}

namespace {

// A big-endian integer of `bytes` bytes, signed or not.
Result integer(Parser& p, int bytes, std::vector<uint8_t>& data)
{
    const int64_t bits = 8 * bytes;
    int64_t v = 0;
    // The range joins the signed and the unsigned reading, so two bytes take -32768 to 65535. The
    // 64-bit shifts leave room for the upper limit of a 4-byte item.
    if (auto f = p.number(-(int64_t(1) << (bits - 1)), (int64_t(1) << bits) - 1, v))
        return f;
    // Highest byte first: -2 in two bytes becomes FF FE, the same bytes as 65534.
    for (int k = bytes - 1; k >= 0; --k)
        data.push_back(uint8_t(uint64_t(v) >> (8 * k)));
    return std::nullopt;
}

// A counted Mac Roman string, after its keyword.
Result string_item(Parser& p, std::vector<uint8_t>& data)
{
    std::string text;
    if (p.peek().kind == Tok::Text) {
        std::string message;
        if (!encode_text(p.peek().text, Charset::MacRoman, text, message))
            return p.fail(message);
        // Measured after the conversion, because the length must fit in one byte: 256 would be
        // stored as 0.
        if (text.size() > 255)
            return p.fail("a string holds at most 255 characters");
    }
    if (auto f = p.expect(Tok::Text, "a quoted text"))
        return f;
    put_counted(data, text);
    return std::nullopt;
}

// A 2-byte count, then items all written `keyword ...` and read by `one`.
Result counted_list(Parser& p, int line, const char* keyword, const char* only,
                    Result (*one)(Parser&, std::vector<uint8_t>&), Body& body)
{
    // The items gather in a vector of their own because their count goes in front of them and is
    // known only at the end.
    size_t count = 0;
    std::vector<uint8_t> items;
    for (; !p.at_block_end(); ++count) {
        if (!p.accept(keyword))
            return p.peek().kind == Tok::Word
                       ? p.fail(only)
                       : p.fail("an item (string, int8, int16, int32, hex) or '}' was expected");
        if (auto f = one(p, items))
            return f;
    }
    if (count > 0xFFFF)
        return Failure{line, "too many items in one list"};
    put_u16(body.data, uint16_t(count));
    body.data.insert(body.data.end(), items.begin(), items.end());
    return std::nullopt;
}

} // namespace

// Writes the items one after another, with no count and no padding between them: `int8 1 int16 -1`
// gives 01 FF FF.
Result compile_items(Parser& p, int, int16_t, Body& body)
{
    while (!p.at_block_end()) {
        if (p.peek().kind != Tok::Word)
            return p.fail("an item (string, int8, int16, int32, hex) or '}' was expected");
        const Token& keyword = p.take();
        const std::string& word = keyword.word;
        Result f;
        if (word == "string")
            f = string_item(p, body.data);
        else if (word == "int8" || word == "int16" || word == "int32")
            f = integer(p, word == "int8" ? 1 : word == "int16" ? 2 : 4, body.data);
        else if (word == "hex")
            f = hex_block(p, body.data);
        else
            f = Failure{keyword.line, "unknown item '" + word + "'"};
        if (f)
            return f;
    }
    return std::nullopt;
}

// A 'STR#' list. An entry may name its index (`string 533 "text"`, counted
// from 1): the entries skipped before it are empty, so a long list such as the
// messages keeps only the texts it has. Indices must rise.
Result compile_string_list(Parser& p, int line, int16_t, Body& body)
{
    size_t count = 0;
    std::vector<uint8_t> items;
    while (!p.at_block_end()) {
        if (!p.accept("string"))
            return p.peek().kind == Tok::Word
                       ? p.fail("a 'STR#' list holds only strings")
                       : p.fail("an item (string, int8, int16, int32, hex) or '}' was expected");
        // The index is optional; without one the string takes the next free place.
        if (p.peek().kind == Tok::Word) {
            int64_t index = 0;
            if (auto f = p.number(1, 0xFFFF, index))
                return f;
            // Entries 1 to `count` are already stored, so an index must be greater than `count`.
            if (size_t(index) <= count)
                return p.fail("string indices must rise");
            // After one string, `string 4 "d"` adds two empty entries, which brings `count` to 3,
            // and its own text then becomes the fourth.
            for (; count + 1 < size_t(index); ++count)
                put_counted(items, "");
        }
        if (auto f = string_item(p, items))
            return f;
        ++count;
    }
    // A written index cannot pass 0xFFFF, but strings without one that follow it can, so the total
    // is checked as well.
    if (count > 0xFFFF)
        return Failure{line, "too many items in one list"};
    put_u16(body.data, uint16_t(count));
    body.data.insert(body.data.end(), items.begin(), items.end());
    return std::nullopt;
}

// Each entry is the keyword `pattern` and then whatever pattern_item reads; counted_list puts the
// 2-byte count in front.
Result compile_pattern_list(Parser& p, int line, int16_t, Body& body)
{
    return counted_list(p, line, "pattern", "a 'PAT#' list holds only patterns", pattern_item, body);
}
