/*
 * Turns tokens into checked values for the block compilers, each method reading from the current
 * position and moving past what it accepts. A Result that is empty means success; otherwise it
 * carries a line and a message, which callers pass straight up. Most checks run before the token
 * is taken, because fail() reports the line of the next token. Methods that take several tokens
 * don't rewind, so after a failure the position may lie inside the construct.
 */
#include "tools/rescomp/rescomp_parser.h"

#include "tools/rescomp/rescomp_numbers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::string type_text(uint32_t type)
{
    std::string s = "'";
    // Highest byte first, so 0x53545223 reads 'STR#'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = uint8_t(type >> shift);
        // The quote and the backslash are escaped too, or the result could not be told from a
        // closing quote or an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
            s += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        }
    }
    return s + "'";
}

// A mismatch leaves the position alone, so callers can try one keyword after another.
bool Parser::accept(std::string_view w)
{
    if (!at_word(w))
        return false;
    take();
    return true;
}

Result Parser::expect(Tok kind, const char* what)
{
    if (peek().kind != kind)
        return fail(std::string(what) + " was expected");
    take();
    return std::nullopt;
}

Result Parser::number(int64_t low, int64_t high, int64_t& value)
{
    const Token& t = peek();
    if (t.kind != Tok::Word)
        return fail("a number was expected");
    const std::string& w = t.word;
    size_t i = 0;
    const bool negative = w[0] == '-';
    if (w[0] == '-' || w[0] == '+')
        ++i;
    int base = 10;
    // Looks after the sign, so -0x10 gives -16.
    if (w.compare(i, 2, "0x") == 0 || w.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    }
    // Catches a bare sign and a bare 0x, which have no digits for the loop to refuse.
    if (i == w.size())
        return fail("'" + w + "' is not a number");
    // Saturates past every range an item takes, so a long number is out of
    // range rather than wrapped into it.
    constexpr uint64_t kCeiling = uint64_t(1) << 40;
    uint64_t magnitude = 0;
    for (; i < w.size(); ++i) {
        const int digit = hex_digit(w[i]);
        // The second test refuses hexadecimal letters in a decimal number: in 12a the last digit
        // is 10, not below the base.
        if (digit < 0 || digit >= base)
            return fail("'" + w + "' is not a number");
        // The ceiling is 2^40, so even times 16 the product fits 64 bits, and the sign can be
        // applied below without overflow.
        magnitude = std::min(magnitude * uint64_t(base) + uint64_t(digit), kCeiling);
    }
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (value < low || value > high)
        return fail("'" + w + "' is out of range");
    take();
    return std::nullopt;
}

Result Parser::int16(int16_t& value)
{
    int64_t v = 0;
    if (auto f = number(INT16_MIN, INT16_MAX, v))
        return f;
    value = int16_t(v);
    return std::nullopt;
}

Result Parser::text(Charset set, std::string& out)
{
    if (peek().kind != Tok::Text)
        return fail("a quoted text was expected");
    std::string message;
    if (!encode_text(peek().text, set, out, message))
        return fail(message);
    // Measured after encoding, since the limit applies to the stored bytes.
    if (out.size() > 255)
        return fail("a text holds at most 255 characters");
    take();
    return std::nullopt;
}

Result Parser::character(Charset set, uint8_t& out)
{
    if (peek().kind != Tok::Code || peek().text.size() != 1)
        return fail("a character in single quotes was expected");
    std::string bytes, message;
    if (!encode_text(peek().text, set, bytes, message))
        return fail(message);
    out = uint8_t(bytes[0]);
    take();
    return std::nullopt;
}

Result Parser::rect(OktRect& r)
{
    if (auto f = expect(Tok::Open, "a rectangle {top, left, bottom, right}"))
        return f;
    // Pointers in written order keep the source's top, left, bottom, right independent of how
    // OktRect lays out its members.
    int16_t* sides[] = {&r.top, &r.left, &r.bottom, &r.right};
    for (size_t k = 0; k < 4; ++k) {
        if (k > 0)
            if (auto f = expect(Tok::Comma, "',' between a rectangle's sides"))
                return f;
        int64_t v = 0;
        // As wide as number() can return, so its range check always passes and the one below can
        // quote the value, such as 40000.
        constexpr int64_t kAny = int64_t(1) << 40;
        if (auto f = number(-kAny, kAny, v))
            return f;
        // The number is already taken here, so its line comes from the token before the position.
        if (v < INT16_MIN || v > INT16_MAX)
            return Failure{t_[pos_ - 1].line,
                           "a rectangle's sides lie in -32768..32767, not " + std::to_string(v)};
        *sides[k] = int16_t(v);
    }
    return expect(Tok::Close, "'}' after a rectangle's four sides");
}

Result Parser::reference(uint32_t type, int16_t& id, Body& body)
{
    // Read before int16() takes the id, as the next token may be on a later line.
    const int line = peek().line;
    if (auto f = int16(id))
        return f;
    body.references.push_back(Reference{type, id, line});
    return std::nullopt;
}

Result Parser::picture(int side, const char* symbols, std::vector<uint8_t>& pixels)
{
    if (auto f = expect(Tok::Open, "'{'"))
        return f;
    const std::string what = std::to_string(side) + " rows of " + std::to_string(side) + " pixels";
    int rows = 0;
    for (; peek().kind == Tok::Text; ++rows) {
        const std::u32string& row = peek().text;
        // Tested before the row is read, so an extra row is reported as such whatever its length.
        if (rows == side)
            return fail("too many rows: a picture has " + what);
        if (row.size() != size_t(side))
            return fail("a row of " + std::to_string(side) + " pixels was expected");
        for (const char32_t c : row) {
            // Zero is kept out because strchr would match it with the terminator, and larger
            // characters because the cast to char would change them.
            const char* symbol = c > 0 && c < 0x80 ? std::strchr(symbols, char(c)) : nullptr;
            if (!symbol) {
                const bool printable = c > ' ' && c < 0x7F;
                return fail(std::string("a pixel is one of \"") + symbols + "\"" +
                            (printable ? std::string(", not '") + char(c) + "'" : ""));
            }
            pixels.push_back(uint8_t(symbol - symbols));
        }
        take();
    }
    // Only a closing brace means missing rows; another token gets the message of expect() below.
    if (peek().kind == Tok::Close && rows < side)
        return fail("too few rows: a picture has " + what);
    return expect(Tok::Close, "a quoted row of pixels or '}'");
}
