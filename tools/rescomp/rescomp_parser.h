// tools/rescomp/rescomp_parser.h: reading the tokens of one source, and the
// compilers of each kind of resource block.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/okt_types.h"
#include "tools/rescomp/rescomp_charset.h"
#include "tools/rescomp/rescomp_lexer.h"

// One resource's mention of another, checked once every source is read.
struct Reference {
    uint32_t type;
    int16_t id;
    int line;
};

// What a resource block compiles to.
struct Body {
    std::string name; // given: the resource's name (Mac Roman), empty when it has none
    std::vector<uint8_t> data;
    std::vector<Reference> references;
};

// Four-character codes of the types the compiler knows.
constexpr uint32_t kStringListType = 0x53545223;     // 'STR#'
constexpr uint32_t kPatternListType = 0x50415423;    // 'PAT#'
constexpr uint32_t kCursorType = 0x43555253;         // 'CURS'
constexpr uint32_t kIconType = 0x49434F4E;           // 'ICON'
constexpr uint32_t kDialogType = 0x444C4F47;         // 'DLOG'
constexpr uint32_t kItemListType = 0x4449544C;       // 'DITL'
constexpr uint32_t kAlertType = 0x414C5254;          // 'ALRT'
constexpr uint32_t kMenuType = 0x4D454E55;           // 'MENU'
constexpr uint32_t kControlType = 0x434E544C;        // 'CNTL'
constexpr uint32_t kPictureType = 0x50494354;        // 'PICT'
constexpr uint32_t kPaletteType = 0x50335041;        // 'P3PA'
constexpr uint32_t kPalettePictureType = 0x50335043; // 'P3PC'
constexpr uint32_t kWidgetPictureType = 0x50334242;  // 'P3BB'
constexpr uint32_t kWidgetPieceType = 0x50334253;    // 'P3BS'
constexpr uint32_t kPaletteMaskType = 0x50335038;    // 'P3P8'
constexpr uint32_t kPalettePatternType = 0x50334250; // 'P3BP'

// The type as a source writes it: printable ASCII as it is, other bytes as
// \xHH, in single quotes.
std::string type_text(uint32_t type);

class Parser {
  public:
    // `folder` is where the source lies: files it names are found from there.
    Parser(std::vector<Token> tokens, std::string folder) : t_(std::move(tokens)), folder_(std::move(folder))
    {
    }

    const Token& peek() const { return t_[pos_]; }
    const Token& take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
    const std::string& folder() const { return folder_; }

    // A failure at the line of the next token.
    Failure fail(const std::string& message) const { return Failure{peek().line, message}; }

    // Whether the next token is the word `w`; accept() also takes it.
    bool at_word(std::string_view w) const { return peek().kind == Tok::Word && peek().word == w; }
    bool accept(std::string_view w);
    // Whether the block ends here (its '}', or the end of the source).
    bool at_block_end() const { return peek().kind == Tok::Close || peek().kind == Tok::End; }

    Result expect(Tok kind, const char* what);

    // A number in [low, high]: an optional sign, then decimal digits or 0x
    // and hexadecimal digits, and nothing else.
    Result number(int64_t low, int64_t high, int64_t& value);
    Result int16(int16_t& value);

    // A quoted text in `set`, at most 255 bytes there.
    Result text(Charset set, std::string& out);
    // A quoted single character in `set`.
    Result character(Charset set, uint8_t& out);
    // {top, left, bottom, right}, each side in the 16-bit range.
    Result rect(OktRect& r);
    // The id of a resource of `type` this one names, noted for the check.
    Result reference(uint32_t type, int16_t& id, Body& body);

    // A picture of `side` rows of `side` pixels in braces, each row a quoted
    // text of characters from `symbols`; `pixels` gets each pixel's symbol
    // index, row by row.
    Result picture(int side, const char* symbols, std::vector<uint8_t>& pixels);

  private:
    std::vector<Token> t_;
    std::string folder_;
    size_t pos_ = 0;
};

// The compilers of resource blocks. Each reads a block's contents after its
// '{' and stops at its '}' (or the end of the source); `line` is the line of
// the block's `resource`, `id` the resource's id.
using BlockCompiler = Result (*)(Parser& p, int line, int16_t id, Body& body);

// The bytes of `hex { ... }`, after the word `hex`.
Result hex_block(Parser& p, std::vector<uint8_t>& data);
// The bytes of the file that the next token, a quoted name, names from the
// source's folder; `name` gets the name as written, for messages. The token
// is left for the caller to take once the bytes are good, so that a fault in
// them is reported at its line.
Result named_file(Parser& p, std::string& name, std::string& bytes);

// Items (strings, integers, hex), patterns, string lists, cursors and icons.
Result pattern_item(Parser& p, std::vector<uint8_t>& data); // an 8 x 8 picture, after `pattern`
Result compile_items(Parser& p, int line, int16_t id, Body& body);
Result compile_string_list(Parser& p, int line, int16_t id, Body& body);
Result compile_pattern_list(Parser& p, int line, int16_t id, Body& body);
Result compile_cursor(Parser& p, int line, int16_t id, Body& body);
Result compile_icon(Parser& p, int line, int16_t id, Body& body);
// The interface records and lists.
Result compile_dialog(Parser& p, int line, int16_t id, Body& body);
Result compile_alert(Parser& p, int line, int16_t id, Body& body);
Result compile_control(Parser& p, int line, int16_t id, Body& body);
Result compile_item_list(Parser& p, int line, int16_t id, Body& body);
Result compile_menu(Parser& p, int line, int16_t id, Body& body);
Result compile_picture(Parser& p, int line, int16_t id, Body& body);
// Palettes ('P3PA'), their pictures ('P3PC', 'P3BB', 'P3BS'), masks ('P3P8')
// and background patterns ('P3BP').
Result compile_palette(Parser& p, int line, int16_t id, Body& body);
Result compile_palette_picture(Parser& p, int line, int16_t id, Body& body);
Result compile_palette_mask(Parser& p, int line, int16_t id, Body& body);
Result compile_palette_pattern(Parser& p, int line, int16_t id, Body& body);
