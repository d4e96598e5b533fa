/*
 * Splits a resource source into tokens in one pass. The Lexer skips blanks and comments, then
 * picks the token kind from the next character; a position and a line number, shared by its
 * methods, move forward as text is consumed. Words are kept as written, numbers included, while
 * quoted text is decoded from UTF-8 into code points, with escaped raw bytes placed above the
 * Unicode range. The first fault ends the pass, and the tokens found before it stay in the output.
 */
#include "tools/rescomp/rescomp_lexer.h"

#include "tools/rescomp/rescomp_numbers.h"

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; nullopt when malformed.
std::optional<char32_t> next_code_point(const std::string& s, size_t& i)
{
    const auto b = uint8_t(s[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a sequence.
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    if (extra < 0 || i + size_t(extra) >= s.size())
        return std::nullopt;
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = uint8_t(s[i + size_t(k)]);
        if ((c & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The least value for each length, which refuses overlong forms: C0 80 decodes to 0, below
    // 0x80. Surrogates are refused too.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += size_t(extra) + 1;
    return cp;
}

// Signs and underscores count, so `-12` and `check_box_object` are single words.
bool is_word_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '+';
}

class Lexer {
  public:
    explicit Lexer(const std::string& s) : s_(s) {}

    Result run(std::vector<Token>& out)
    {
        while (true) {
            skip_space();
            Token t;
            t.line = line_;
            // The token's default kind is End, so it is pushed as it stands.
            if (i_ >= s_.size()) {
                out.push_back(t);
                return std::nullopt;
            }
            const char c = s_[i_];
            if (c == '{' || c == '}' || c == ',') {
                t.kind = c == '{' ? Tok::Open : c == '}' ? Tok::Close : Tok::Comma;
                ++i_;
            } else if (c == '\'' || c == '"') {
                t.kind = c == '"' ? Tok::Text : Tok::Code;
                if (auto f = quoted(c, t.text))
                    return f;
            } else if (is_word_char(c)) {
                t.kind = Tok::Word;
                while (i_ < s_.size() && is_word_char(s_[i_]))
                    t.word += s_[i_++];
            } else {
                return Failure{line_, std::string("unexpected character '") + c + "'"};
            }
            out.push_back(std::move(t));
        }
    }

  private:
    void skip_space()
    {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n')
                ++line_;
            // The comment stops before its newline, so that the next turn of the loop counts the
            // line.
            if (c == '#') {
                while (i_ < s_.size() && s_[i_] != '\n')
                    ++i_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i_;
            } else {
                return;
            }
        }
    }

    Result escape(std::u32string& out)
    {
        // At the end of the source the zero character matches no escape and leads to the failure
        // below.
        const char e = i_ < s_.size() ? s_[i_] : '\0';
        if (e == '"' || e == '\\' || e == '\'') {
            out += char32_t(e);
            ++i_;
            return std::nullopt;
        }
        // Exactly two digits are taken: `\x41` gives 0x110041, which stays distinct from the
        // letter A.
        if (e == 'x' && i_ + 2 < s_.size() && hex_digit(s_[i_ + 1]) >= 0 && hex_digit(s_[i_ + 2]) >= 0) {
            out += kRawByte + char32_t(hex_digit(s_[i_ + 1]) * 16 + hex_digit(s_[i_ + 2]));
            i_ += 3;
            return std::nullopt;
        }
        return Failure{line_, "unknown escape in quoted text"};
    }

    // Reads the quoted text after the opening quote.
    Result quoted(char quote, std::u32string& out)
    {
        ++i_;
        while (true) {
            // No newline gets inside quotes, so skip_space is the only place that has to count
            // lines.
            if (i_ >= s_.size() || s_[i_] == '\n')
                return Failure{line_, "quoted text not closed on its line"};
            // Only the quote that opened the text closes it: an apostrophe needs no escape inside
            // double quotes.
            if (s_[i_] == quote) {
                ++i_;
                return std::nullopt;
            }
            if (s_[i_] == '\\') {
                ++i_;
                if (auto f = escape(out))
                    return f;
                continue;
            }
            const auto cp = next_code_point(s_, i_);
            if (!cp)
                return Failure{line_, "malformed UTF-8"};
            out += *cp;
        }
    }

    const std::string& s_;
    size_t i_ = 0;
    int line_ = 1;
};

} // namespace

// Tokens are appended to `out`, which is not cleared first.
Result lex_source(const std::string& source, std::vector<Token>& out)
{
    return Lexer(source).run(out);
}
