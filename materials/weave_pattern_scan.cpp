// materials/weave_pattern_scan.cpp: the tokenizer of the weave pattern
// language, with its keywords and bracket lists.
#include "materials/weave_pattern.h"

#include <cstring>

#include "materials/weave_pattern_internal.h"
#include "toolkit/text_scan.h"

namespace {

// Cuts a pattern text into the linked token list that the parser reads: words, operators and
// parentheses. The main loop skips blanks and hands each token start to a dispatcher, which
// resolves punctuation itself and passes words, bracket lists and ranges to their own scanners.
// Those move the shared cursor past what they read and append tokens to the language's global
// state. The first failure ends the scan with false, after tokens may already have been appended,
// so the list is of use only after a true result.
struct PatKeyword {
    const char* word;
    int16_t op;
};
constexpr PatKeyword kPatKeywords[] = {
    {"block", kPatOpBlock},
    {"template", kPatOpTemplate},
    {"temp", kPatOpTemplate},
    {"repeat", kPatOpRepeat},
    {"rep", kPatOpRepeat},
    {"palindrome", kPatOpPalindrome},
    {"pal", kPatOpPalindrome},
    {"upto", kPatOpUpto},
    {"downto", kPatOpDownto},
    {"concat", kPatOpConcat},
    {"downup", kPatOpDownup},
    {"updown", kPatOpUpdown},
    {"interleave", kPatOpInterleave},
    {"int", kPatOpInterleave},
    {"permute", kPatOpPermute},
    {"perm", kPatOpPermute},
    {"extend", kPatOpExtend},
    {"ext", kPatOpExtend},
    {"pbox", kPatOpPbox},
    {"reverse", kPatOpReverse},
    {"rev", kPatOpReverse},
    {"rotate", kPatOpRotate},
    {"rot", kPatOpRotate},
};

// More primes than this change nothing: each adds a cycle of eight symbols
// and no result holds more than 1,020.
constexpr int kPatPrimesMax = 1024;

bool pat_is_ident(uint8_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool pat_is_letter(uint8_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool pat_is_digit(uint8_t ch)
{
    return ch >= '0' && ch <= '9';
}

bool pat_is_list_gap(uint8_t ch)
{
    return ch == ' ' || ch == ',';
}

bool pat_takes_primes(int16_t op)
{
    return op == kPatOpUpto || op == kPatOpDownto || op == kPatOpDownup || op == kPatOpUpdown;
}

// The count stops at kPatPrimesMax but the cursor passes the whole run, as a leftover prime would
// reach the dispatcher and be reported as a bad character.
int16_t pat_count_primes(const uint8_t** p)
{
    int primes = 0;
    for (; **p == '\''; ++*p)
        if (primes < kPatPrimesMax)
            ++primes;
    return int16_t(primes);
}

bool pat_operator(int16_t op, const uint8_t** p)
{
    PatLangNode* node = pat_new_token(kPatOperator, op);
    if (!node)
        return false;
    // Primes belong to the range operators and must follow them directly: "upto''" gives 2, while
    // a prime after "rep" is left unread.
    if (pat_takes_primes(op))
        node->primes = pat_count_primes(p);
    return true;
}

bool pat_word(const uint8_t* bytes, int32_t length)
{
    // The callers build words in local arrays, so the node has to point at a copy in the text
    // pool, which outlives them.
    const uint8_t* kept = pat_keep_text(bytes, length);
    if (!kept)
        return false;
    PatLangNode* node = pat_new_token(kPatWord, 0);
    if (!node)
        return false;
    node->word = kept;
    node->word_length = int16_t(length);
    return true;
}

bool pat_paren(int16_t kind)
{
    return pat_new_token(kind, 0) != nullptr;
}

int16_t pat_keyword(const uint8_t* word, int32_t length)
{
    // Length and bytes must both match, so "rep" is not taken for the start of "repeat", and
    // "rep4" stays an ordinary word. The table is in lower case and relies on the caller having
    // folded the word.
    for (const PatKeyword& k : kPatKeywords)
        if (std::strlen(k.word) == size_t(length) && std::memcmp(k.word, word, size_t(length)) == 0)
            return k.op;
    return 0;
}

// A word of identifier characters and escapes, lower-cased; a keyword gives
// its operator instead.
bool pat_scan_word(const uint8_t** p)
{
    uint8_t word[kPatWordMax];
    int32_t length = 0;
    for (;;) {
        const uint8_t ch = **p;
        if (!pat_is_ident(ch) && ch != '{')
            break;
        // Tested before the store, so a word of exactly kPatWordMax symbols still fits and the
        // next symbol fails.
        if (length == kPatWordMax) {
            pat_report(kPatErrPool);
            return false;
        }
        if (ch == '{') {
            // "{" must lead a number: a brace on its own is no symbol of the language.
            if (!pat_is_digit((*p)[1])) {
                pat_report_char(ch);
                return false;
            }
            // Masking at each digit keeps the number modulo 128 and rules out overflow: {300} goes
            // 3, 30, 300 & 127 = 44. The closing brace may be missing, so "{12a" reads as symbol
            // 12 and then "a".
            unsigned value = 0;
            for (++*p; pat_is_digit(**p); ++*p)
                value = (value * 10 + (**p - '0')) & 0x7F;
            if (**p == '}')
                ++*p;
            word[length++] = uint8_t(kPatEscapeBase + value);
            continue;
        }
        word[length++] = ch >= 'A' && ch <= 'Z' ? uint8_t(ch - 'A' + 'a') : uint8_t(ch & 0x7F);
        ++*p;
    }
    const int16_t op = pat_keyword(word, length);
    return op != 0 ? pat_operator(op, p) : pat_word(word, length);
}

// The bracket list after its "[": checked whole first (433, 432), then made
// into the tokens of ( characters block counts ), each text wrapped in a
// palindrome when the list closes with "|]".
bool pat_scan_bracket_list(const uint8_t** p)
{
    // The two arrays run in parallel, one count for each letter: "[ab 3, c 2]" gives the letters a
    // b c and the counts 3 3 2. Letters keep their case here, unlike those of a plain word.
    uint8_t chars[kPatWordMax];
    uint8_t counts[kPatWordMax];
    int32_t length = 0;
    bool too_many = false;
    bool count_too_large = false;
    bool bar = false;
    const uint8_t* q = *p;
    for (;;) {
        while (pat_is_list_gap(*q))
            ++q;
        if (q[0] == ']' || (q[0] == '|' && q[1] == ']')) {
            bar = q[0] == '|';
            q += bar ? 2 : 1;
            break;
        }
        // The end of the text also lands here, since its 0 is neither a gap, a closing mark nor a
        // letter; this is what stops an unclosed list.
        if (!pat_is_letter(*q)) {
            pat_report(kPatErrBracketItem);
            return false;
        }
        const int32_t first = length;
        for (; pat_is_letter(*q); ++q) {
            if (length == kPatWordMax)
                too_many = true;
            else
                chars[length++] = *q;
        }
        while (pat_is_list_gap(*q))
            ++q;
        if (*q == ']' || *q == '|') {
            pat_report(kPatErrBracketNoCount);
            return false;
        }
        unsigned count = 0;
        // Once past the limit the count stops growing, so a long row of digits can't overflow and
        // wrap back into range.
        for (; pat_is_digit(*q); ++q)
            count = count > kPatBracketCountMax ? count : count * 10 + (*q - '0');
        if (count > kPatBracketCountMax)
            count_too_large = true;
        for (int32_t i = first; i < length; ++i)
            counts[i] = uint8_t(kPatEscapeBase + (count & 0x7F));
    }
    // Both size errors wait until the whole list is read, so a malformed item further on is
    // reported first, and a count too large goes before too many letters.
    if (count_too_large) {
        pat_report(kPatErrBracketCount);
        return false;
    }
    if (too_many) {
        pat_report(kPatErrPool);
        return false;
    }
    *p = q;
    auto text = [bar](const uint8_t* bytes, int32_t n) {
        if (!bar)
            return pat_word(bytes, n);
        // The inner parentheses hold the palindrome to this one text; without them the postfix
        // operator would be followed directly by the next token.
        return pat_paren(kPatOpenParen) && pat_word(bytes, n) &&
               pat_new_token(kPatOperator, kPatOpPalindrome) && pat_paren(kPatCloseParen);
    };
    // For "[ab 3|]" the tokens are ( ( ab | ) block ( 33 | ) ), with the threes stored as escape
    // symbols. The outer pair makes the list a single operand for whatever stands next to it.
    return pat_paren(kPatOpenParen) && text(chars, length) && pat_new_token(kPatOperator, kPatOpBlock) &&
           text(counts, length) && pat_paren(kPatCloseParen);
}

// A "-" that is not "->": a range whose direction the raw character codes on
// either side decide. At the very start of the text there is nothing before
// it, and the parser then refuses the operator with nothing before it.
bool pat_scan_range(const uint8_t* text, const uint8_t* dash, const uint8_t** p)
{
    // Primes are passed first so that the character compared is the one behind them: "a-'f"
    // compares a with f and goes up, "f-a" goes down.
    const int16_t primes = pat_count_primes(p);
    int16_t op = kPatOpUpto;
    if (dash > text) {
        const uint8_t before = dash[-1];
        const uint8_t after = **p;
        if (before == after) {
            pat_report(kPatErrEqualRange);
            return false;
        }
        op = after > before ? kPatOpUpto : kPatOpDownto;
    }
    PatLangNode* node = pat_new_token(kPatOperator, op);
    if (!node)
        return false;
    node->primes = primes;
    return true;
}

// Expects the cursor on a character that is not the end, because it reads one further. The cursor
// starts out one past that character, and two-character operators step it once more.
bool pat_scan_one(const uint8_t* text, const uint8_t** p)
{
    const uint8_t* at = *p;
    const uint8_t ch = *at;
    const uint8_t next = at[1];
    *p = at + 1;
    switch (ch) {
    case '(':
        return pat_paren(kPatOpenParen);
    case ')':
        return pat_paren(kPatCloseParen);
    case ',':
        return pat_operator(kPatOpConcat, p);
    case '*':
        return pat_operator(kPatOpRepeat, p);
    case '|':
        return pat_operator(kPatOpPalindrome, p);
    case ':':
        return pat_operator(kPatOpTemplate, p);
    case '~':
        return pat_operator(kPatOpInterleave, p);
    case '`':
        return pat_operator(kPatOpReverse, p);
    case '#':
        return pat_operator(kPatOpRotate, p);
    case '>':
        if (next == '<')
            ++*p;
        return pat_operator(next == '<' ? kPatOpDownup : kPatOpDownto, p);
    case '<':
        if (next == '>')
            ++*p;
        return pat_operator(next == '>' ? kPatOpUpdown : kPatOpUpto, p);
    case '-':
        if (next == '>') {
            ++*p;
            return pat_operator(kPatOpExtend, p);
        }
        return pat_scan_range(text, at, p);
    case '[':
        // The brackets must touch to mean the block operator; with a blank between them they are
        // read as a list.
        if (next == ']') {
            ++*p;
            return pat_operator(kPatOpBlock, p);
        }
        return pat_scan_bracket_list(p);
    default:
        break;
    }
    // The word scanner needs the first character too, so the cursor is set back to it.
    if (pat_is_ident(ch) || ch == '{') {
        *p = at;
        return pat_scan_word(p);
    }
    pat_report_char(ch);
    return false;
}

} // namespace

bool pat_scan(const char* text)
{
    PatLang& lang = pat_lang();
    // Just the ends of the list are cleared; token_count and text_used stay as they are, so
    // repeated scans go on using up the pools until something else resets them.
    lang.first_token = lang.last_token = nullptr;
    const auto* start = reinterpret_cast<const uint8_t*>(text);
    const char* cursor = text;
    for (;;) {
        if (scan_skip_blanks(&cursor) == 0)
            return true;
        const auto* p = reinterpret_cast<const uint8_t*>(cursor);
        if (!pat_scan_one(start, &p))
            return false;
        cursor = reinterpret_cast<const char*>(p);
    }
}

PatLangNode* pat_tokens()
{
    return pat_lang().first_token;
}
