// tools/rescomp/rescomp_lexer.h: the tokens of a resource source.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Tok : uint8_t { Word, Code, Text, Open, Close, Comma, End };

// A byte written as \xHH inside quotes, offset past every code point: it goes
// into the compiled text as it is, whichever set the text is converted to.
constexpr char32_t kRawByte = 0x110000;

struct Token {
    Tok kind = Tok::End;
    int line = 0;
    std::string word;    // a Word as written (ASCII)
    std::u32string text; // a Code ('...') or Text ("..."): characters and raw bytes
};

// A fault in a source, at a line of it.
struct Failure {
    int line;
    std::string message;
};
using Result = std::optional<Failure>;

// All tokens of `source`, ending with End; or the first failure.
Result lex_source(const std::string& source, std::vector<Token>& out);
