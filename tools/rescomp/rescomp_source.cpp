#include "tools/rescomp/rescomp_source.h"

#include "platform/okt_types.h"
#include "tools/rescomp/mac_roman.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

enum class Tok : uint8_t { Word, Code, Text, Open, Close, End };

struct Token {
    Tok kind = Tok::End;
    int line = 0;
    std::string text; // words as written; codes and texts already in Mac Roman
};

struct Failure {
    int line;
    std::string message;
};

// Decodes one UTF-8 sequence at s[i], advancing i; nullopt when malformed.
std::optional<char32_t> next_code_point(const std::string& s, size_t& i)
{
    const auto b = uint8_t(s[i]);
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    if (extra < 0 || i + size_t(extra) >= s.size())
        return std::nullopt;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = uint8_t(s[i + size_t(k)]);
        if ((c & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += size_t(extra) + 1;
    return cp;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_word_char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '-' || c == '+';
}

class Lexer {
  public:
    explicit Lexer(const std::string& s) : s_(s) {}

    // All tokens, ending with End; or the first failure.
    std::optional<Failure> run(std::vector<Token>& out)
    {
        while (true) {
            skip_space();
            Token t;
            t.line = line_;
            if (i_ >= s_.size()) {
                out.push_back(t);
                return std::nullopt;
            }
            const char c = s_[i_];
            if (c == '{' || c == '}') {
                t.kind = c == '{' ? Tok::Open : Tok::Close;
                ++i_;
            } else if (c == '\'' || c == '"') {
                t.kind = c == '"' ? Tok::Text : Tok::Code;
                if (auto f = quoted(c, t.text))
                    return f;
            } else if (is_word_char(c)) {
                t.kind = Tok::Word;
                while (i_ < s_.size() && is_word_char(s_[i_]))
                    t.text += s_[i_++];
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

    std::optional<Failure> escape(std::string& out)
    {
        const char e = i_ < s_.size() ? s_[i_] : '\0';
        if (e == '"' || e == '\\' || e == '\'') {
            out += e;
            ++i_;
            return std::nullopt;
        }
        if (e == 'x' && i_ + 2 < s_.size() && hex_digit(s_[i_ + 1]) >= 0 && hex_digit(s_[i_ + 2]) >= 0) {
            out += char(hex_digit(s_[i_ + 1]) * 16 + hex_digit(s_[i_ + 2]));
            i_ += 3;
            return std::nullopt;
        }
        return Failure{line_, "unknown escape in quoted text"};
    }

    // Reads the quoted text after the opening quote into Mac Roman bytes.
    std::optional<Failure> quoted(char quote, std::string& out)
    {
        ++i_;
        while (true) {
            if (i_ >= s_.size() || s_[i_] == '\n')
                return Failure{line_, "quoted text not closed on its line"};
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
            uint8_t byte = 0;
            if (!mac_roman_from_unicode(*cp, byte)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "character U+%04X has no Mac Roman form", unsigned(*cp));
                return Failure{line_, buf};
            }
            out += char(byte);
        }
    }

    const std::string& s_;
    size_t i_ = 0;
    int line_ = 1;
};

constexpr uint32_t kCursorType = 0x43555253; // 'CURS'

// Types whose data is a 2-byte count followed by items of one kind.
struct CountedList {
    uint32_t type;
    const char* item;
    const char* only; // the complaint about any other item
};
constexpr CountedList kCountedLists[] = {
    {0x53545223, "string", "a 'STR#' list holds only strings"},   // 'STR#'
    {0x50415423, "pattern", "a 'PAT#' list holds only patterns"}, // 'PAT#'
};

const CountedList* counted_list_of(uint32_t type)
{
    for (const CountedList& list : kCountedLists)
        if (list.type == type)
            return &list;
    return nullptr;
}

// Pixel pictures: a cursor is 16 x 16 pixels, each clear, black (data and
// mask) or white (mask only); a pattern is 8 x 8 pixels, set or clear.
constexpr int kCursorSide = 16, kPatternSide = 8;
constexpr char kCursorPixels[] = ".#o"; // clear, black, white
constexpr char kPatternPixels[] = ".#"; // clear, set

void put_u16(std::vector<uint8_t>& data, uint16_t v)
{
    data.push_back(uint8_t(v >> 8));
    data.push_back(uint8_t(v));
}

// Where a resource was defined.
struct Origin {
    std::string source;
    int line;
};

// The resources of one file as its sources define them, each with its origin.
struct Compiled {
    OktResFileModel model;
    std::vector<Origin> origins; // one per item of `model`
};

// The type as written in a source: printable ASCII as it is, other bytes as \xHH.
std::string type_text(uint32_t type)
{
    std::string s = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = uint8_t(type >> shift);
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

class Parser {
  public:
    Parser(std::vector<Token> tokens, const std::string& source) : t_(std::move(tokens)), source_(source) {}

    std::optional<Failure> run(Compiled& out)
    {
        while (peek().kind != Tok::End)
            if (auto f = resource(out))
                return f;
        return std::nullopt;
    }

  private:
    const Token& peek() const { return t_[pos_]; }
    const Token& take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }

    Failure fail(const std::string& message) const { return Failure{peek().line, message}; }

    // A number in [low, high]: an optional sign, then decimal digits or 0x
    // and hexadecimal digits, and nothing else.
    std::optional<Failure> number(int64_t low, int64_t high, int64_t& value)
    {
        const Token& t = peek();
        if (t.kind != Tok::Word)
            return fail("a number was expected");
        const std::string& w = t.text;
        size_t i = 0;
        const bool negative = w[0] == '-';
        if (w[0] == '-' || w[0] == '+')
            ++i;
        int base = 10;
        if (w.compare(i, 2, "0x") == 0 || w.compare(i, 2, "0X") == 0) {
            base = 16;
            i += 2;
        }
        if (i == w.size())
            return fail("'" + w + "' is not a number");
        // Saturates past every range an item takes, so a long number is out
        // of range rather than wrapped into it.
        constexpr uint64_t kCeiling = uint64_t(1) << 40;
        uint64_t magnitude = 0;
        for (; i < w.size(); ++i) {
            const int digit = hex_digit(w[i]);
            if (digit < 0 || digit >= base)
                return fail("'" + w + "' is not a number");
            magnitude = std::min(magnitude * uint64_t(base) + uint64_t(digit), kCeiling);
        }
        value = negative ? -int64_t(magnitude) : int64_t(magnitude);
        if (value < low || value > high)
            return fail("'" + w + "' is out of range");
        take();
        return std::nullopt;
    }

    std::optional<Failure> expect(Tok kind, const char* what)
    {
        if (peek().kind != kind)
            return fail(std::string(what) + " was expected");
        take();
        return std::nullopt;
    }

    std::optional<Failure> hex_block(std::vector<uint8_t>& data)
    {
        if (auto f = expect(Tok::Open, "'{'"))
            return f;
        while (peek().kind == Tok::Word) {
            const std::string& w = peek().text;
            if (w.size() % 2 != 0)
                return fail("hexadecimal bytes come in pairs of digits");
            for (size_t k = 0; k < w.size(); k += 2) {
                const int hi = hex_digit(w[k]), lo = hex_digit(w[k + 1]);
                if (hi < 0 || lo < 0)
                    return fail("'" + w + "' is not hexadecimal");
                data.push_back(uint8_t(hi * 16 + lo));
            }
            take();
        }
        return expect(Tok::Close, "'}'");
    }

    std::optional<Failure> integer(int bytes, std::vector<uint8_t>& data)
    {
        const int64_t bits = 8 * bytes;
        int64_t v = 0;
        if (auto f = number(-(int64_t(1) << (bits - 1)), (int64_t(1) << bits) - 1, v))
            return f;
        for (int k = bytes - 1; k >= 0; --k)
            data.push_back(uint8_t(uint64_t(v) >> (8 * k)));
        return std::nullopt;
    }

    // A picture of `side` rows of `side` pixels, each row a quoted text of
    // characters from `symbols`; `pixels` gets each pixel's symbol index,
    // row by row.
    std::optional<Failure> picture(int side, const char* symbols, std::vector<uint8_t>& pixels)
    {
        if (auto f = expect(Tok::Open, "'{'"))
            return f;
        const std::string what = std::to_string(side) + " rows of " + std::to_string(side) + " pixels";
        int rows = 0;
        for (; peek().kind == Tok::Text; ++rows) {
            const std::string& row = peek().text;
            if (rows == side)
                return fail("too many rows: a picture has " + what);
            if (row.size() != size_t(side))
                return fail("a row of " + std::to_string(side) + " pixels was expected");
            for (char c : row) {
                const char* symbol = c != '\0' ? std::strchr(symbols, c) : nullptr;
                if (!symbol) {
                    const bool printable = c > ' ' && c < 0x7F;
                    return fail(std::string("a pixel is one of \"") + symbols + "\"" +
                                (printable ? std::string(", not '") + c + "'" : ""));
                }
                pixels.push_back(uint8_t(symbol - symbols));
            }
            take();
        }
        if (peek().kind == Tok::Close && rows < side)
            return fail("too few rows: a picture has " + what);
        return expect(Tok::Close, "a quoted row of pixels or '}'");
    }

    // Appends the picture's rows as bit rows, leftmost pixel in the high bit:
    // a pixel's bit is set when `set` holds its symbol index.
    static void put_bit_rows(const std::vector<uint8_t>& pixels, int side, std::initializer_list<uint8_t> set,
                             std::vector<uint8_t>& data)
    {
        for (int y = 0; y < side; ++y) {
            uint32_t bits = 0;
            for (int x = 0; x < side; ++x) {
                const uint8_t p = pixels[size_t(y * side + x)];
                bits = (bits << 1) | uint32_t(std::find(set.begin(), set.end(), p) != set.end());
            }
            for (int k = side / 8 - 1; k >= 0; --k)
                data.push_back(uint8_t(bits >> (8 * k)));
        }
    }

    // A 'CURS' body: `image { 16 rows }` and `hotspot v h`, once each, in
    // either order; 68 bytes of data rows, mask rows and the hot spot.
    std::optional<Failure> cursor(int line, std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> pixels;
        std::optional<OktPoint> hotSpot;
        while (peek().kind != Tok::Close && peek().kind != Tok::End) {
            const std::string word = peek().kind == Tok::Word ? peek().text : "";
            if (word == "image" && pixels.empty()) {
                take();
                if (auto f = picture(kCursorSide, kCursorPixels, pixels))
                    return f;
            } else if (word == "hotspot" && !hotSpot) {
                take();
                int64_t v = 0, h = 0;
                if (auto f = number(0, kCursorSide - 1, v))
                    return f;
                if (auto f = number(0, kCursorSide - 1, h))
                    return f;
                hotSpot = OktPoint{int16_t(v), int16_t(h)};
            } else {
                return fail("a 'CURS' resource holds one image and one hotspot");
            }
        }
        if (peek().kind == Tok::End)
            return std::nullopt; // the missing '}' is the fault to report
        if (pixels.empty() || !hotSpot)
            return Failure{line, "a 'CURS' resource needs an image and a hotspot"};
        put_bit_rows(pixels, kCursorSide, {1}, data);
        put_bit_rows(pixels, kCursorSide, {1, 2}, data);
        put_u16(data, uint16_t(hotSpot->v));
        put_u16(data, uint16_t(hotSpot->h));
        return std::nullopt;
    }

    std::optional<Failure> item(const CountedList* list, std::vector<uint8_t>& data, int& count)
    {
        const Token& keyword = peek();
        if (keyword.kind != Tok::Word)
            return fail("an item (string, int8, int16, int32, hex) or '}' was expected");
        const std::string word = keyword.text;
        if (list && word != list->item)
            return fail(list->only);
        take();
        if (word == "pattern" && list) {
            std::vector<uint8_t> pixels;
            if (auto f = picture(kPatternSide, kPatternPixels, pixels))
                return f;
            put_bit_rows(pixels, kPatternSide, {1}, data);
            ++count;
            return std::nullopt;
        }
        if (word == "string") {
            if (peek().kind != Tok::Text)
                return fail("a quoted text was expected");
            const std::string& text = take().text;
            if (text.size() > 255)
                return Failure{keyword.line, "a string holds at most 255 characters"};
            data.push_back(uint8_t(text.size()));
            data.insert(data.end(), text.begin(), text.end());
            ++count;
            return std::nullopt;
        }
        if (word == "int8" || word == "int16" || word == "int32")
            return integer(word == "int8" ? 1 : word == "int16" ? 2 : 4, data);
        if (word == "hex")
            return hex_block(data);
        return Failure{keyword.line, "unknown item '" + word + "'"};
    }

    std::optional<Failure> resource(Compiled& out)
    {
        if (peek().kind != Tok::Word || peek().text != "resource")
            return fail("'resource' was expected");
        const int line = take().line;
        if (peek().kind != Tok::Code || peek().text.size() != 4)
            return fail("a four-character type such as 'STR#' was expected");
        OktResItem res;
        for (char c : take().text)
            res.type = (res.type << 8) | uint8_t(c);
        int64_t id = 0;
        if (auto f = number(INT16_MIN, INT16_MAX, id))
            return f;
        res.id = int16_t(id);
        if (peek().kind == Tok::Text) {
            res.named = true;
            res.name = take().text;
            if (res.name.size() > 255)
                return Failure{line, "a resource name holds at most 255 characters"};
        }
        if (auto f = expect(Tok::Open, "'{'"))
            return f;
        const CountedList* list = counted_list_of(res.type);
        int count = 0;
        if (res.type == kCursorType) {
            if (auto f = cursor(line, res.data))
                return f;
        } else {
            while (peek().kind != Tok::Close && peek().kind != Tok::End)
                if (auto f = item(list, res.data, count))
                    return f;
        }
        if (auto f = expect(Tok::Close, "'}'"))
            return f;
        if (list) {
            if (count > 0xFFFF)
                return Failure{line, std::string("too many items in one list")};
            res.data.insert(res.data.begin(), {uint8_t(count >> 8), uint8_t(count)});
        }
        for (size_t k = 0; k < out.model.items.size(); ++k) {
            const OktResItem& other = out.model.items[k];
            if (other.type == res.type && other.id == res.id) {
                const Origin& first = out.origins[k];
                return Failure{line, "resource " + type_text(res.type) + " " + std::to_string(res.id) +
                                         " is defined twice; first at " + first.source + ":" +
                                         std::to_string(first.line)};
            }
        }
        out.model.items.push_back(std::move(res));
        out.origins.push_back(Origin{source_, line});
        return std::nullopt;
    }

    std::vector<Token> t_;
    const std::string& source_;
    size_t pos_ = 0;
};

} // namespace

bool compile_resource_sources(const std::vector<RescompSource>& sources, OktResFileModel& out,
                              std::string& error)
{
    Compiled compiled;
    for (const RescompSource& source : sources) {
        std::vector<Token> tokens;
        std::optional<Failure> failure = Lexer(source.text).run(tokens);
        if (!failure)
            failure = Parser(std::move(tokens), source.name).run(compiled);
        if (failure) {
            error = source.name + ":" + std::to_string(failure->line) + ": " + failure->message;
            return false;
        }
    }
    out = std::move(compiled.model);
    return true;
}

bool compile_resource_source(const std::string& text, const std::string& fileName, OktResFileModel& out,
                             std::string& error)
{
    return compile_resource_sources({RescompSource{fileName, text}}, out, error);
}

namespace {

// The whole file at `path`, with every failure seen: a folder opens like a
// file and only its reads fail, which a stream would take for an empty source.
bool read_source(const std::string& path, std::string& text, std::string& error)
{
    int err = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                err = n < 0 ? errno : 0;
                break;
            }
            text.append(chunk, size_t(n));
        }
        close(fd);
    }
    if (err != 0) {
        error = path + ": cannot be read: " + std::strerror(err);
        return false;
    }
    return true;
}

} // namespace

bool compile_resource_files(const std::vector<std::string>& paths, OktResFileModel& out, std::string& error)
{
    std::vector<RescompSource> sources;
    for (const std::string& path : paths) {
        RescompSource source{path, {}};
        if (!read_source(path, source.text, error))
            return false;
        sources.push_back(std::move(source));
    }
    return compile_resource_sources(sources, out, error);
}
