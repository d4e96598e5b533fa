// materials/weave_pattern.h: the pattern language of weaves.
//
// A weave describes its warp threading, weft treadling and the warp and weft
// colours as pattern texts such as "1-8 -> 400". A text is scanned into
// tokens (pat_scan), parsed by operator precedence into a tree (bparse) and
// evaluated (pat_eval) into a symbol text over the alphabet the caller set;
// getpat drives the three. Range operators and the template step cyclically
// through the alphabet positions 1 to 8, the eight shafts of the loom.
//
// Calling order of every caller: pat_reset, pat_set_alphabet, getpat or
// getpat_with_alerts, then pat_to_positions on the result.
//
// Pattern texts come from weave resources and script tokens and are
// untrusted: every pool and every result is bounded, and a text that would
// run past a bound is rejected (error 430 for the pools) or cut at the bound
// with the operator's error, never written past it.
//
// All state is global (one language, evaluations never nest or overlap).
// User-interface thread only.
#pragma once
#include <cstdint>

// ---- Alphabets

// The thread alphabet: a symbol is a shaft or a treadle.
inline constexpr const char kPatThreadAlphabet[] = ".1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The colour alphabet a new weave starts with: a symbol indexes its colours.
inline constexpr const char kPatDefaultColorAlphabet[] = ".KWROYLGCBPM";
// An alphabet holds at most this many symbols (the rest of a longer text is
// ignored).
constexpr int kPatAlphabetMax = 255;

// The cycle of the range operators and the template: positions 1 to 8,
// whatever the alphabet.
constexpr int kPatCycleFirst = 1;
constexpr int kPatCycleLength = 8;

// ---- Limits

constexpr int kPatTokenPool = 500;  // tokens (and tree nodes) an evaluation may use
constexpr int kPatLevelPool = 250;  // parenthesis levels, the outermost included
constexpr int kPatTextPool = 10000; // bytes for words and intermediate results
constexpr int kPatResultMax = 1020; // symbols of one operator's result
constexpr int kPatBlockMax = 1019;  // symbols of a block's result
constexpr int kPatWordMax = 255;    // characters of a word or a bracket list
constexpr int kPatRepeatMax = 1019; // largest repeat count
constexpr int kPatExtendMax = 1023; // largest extend count (the result stops at 1,020)
constexpr int kPatBracketCountMax = 127;
// An escape "{n}" stands for the symbol byte kPatEscapeBase + (n & 127).
constexpr uint8_t kPatEscapeBase = 128;

// ---- Tokens and nodes

enum PatNodeKind : int16_t {
    kPatWord = 1,
    kPatOperator = 2,
    kPatOpenParen = 3,
    kPatCloseParen = 4,
};

// Operator codes, with the precedences of the parser (higher binds tighter).
enum PatOp : int16_t {
    kPatOpBlock = 1,
    kPatOpTemplate = 2,
    kPatOpRepeat = 3,
    kPatOpPalindrome = 4,
    kPatOpUpto = 5,
    kPatOpDownto = 6,
    kPatOpConcat = 7,
    kPatOpDownup = 8,
    kPatOpUpdown = 9,
    kPatOpInterleave = 10,
    kPatOpPermute = 11,
    kPatOpExtend = 12,
    kPatOpPbox = 13,
    kPatOpReverse = 14,
    kPatOpRotate = 15,
};
constexpr int kPatOpCount = 15;

// One token of the token list and, after parsing, one node of the tree.
// Lives in the token pool until the next pat_reset.
struct PatLangNode {
    int16_t kind = 0;              // PatNodeKind
    int16_t op = 0;                // PatOp, for kind kPatOperator
    const uint8_t* word = nullptr; // the lower-cased word (text pool), for kind kPatWord
    int16_t word_length = 0;
    PatLangNode* left = nullptr;
    PatLangNode* right = nullptr;
    int16_t primes = 0;          // apostrophes after a range operator; 0 for the others
    PatLangNode* next = nullptr; // the token list, then the operand or operator stack
};

// A symbol text in the text pool: `length` bytes, not terminated.
struct PatText {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
};

// A result being written at the free end of the text pool: at most `room`
// symbols fit (kPatResultMax, or less when the pool is nearly full). `failed`
// latches a write past the room (error 430) or a rejection met while writing.
struct PatOut {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    int32_t room = 0;
    bool failed = false;
};

// The precedence of an operator (4, 8, 12 or 16); 0 for a code outside 1..15.
int pat_precedence(int16_t op);
// True for the operators written after their only operand (palindrome, reverse).
bool pat_is_postfix(int16_t op);

// ---- Error indices (entries of string list 1)

// Rejecting the text.
constexpr int16_t kPatErrEmpty = 417;
constexpr int16_t kPatErrManyResults = 418;
constexpr int16_t kPatErrNoOperand = 419;
constexpr int16_t kPatErrNoLeftOperand = 420;
constexpr int16_t kPatErrEmptyParens = 421;
constexpr int16_t kPatErrManyInParens = 422;
constexpr int16_t kPatErrUnmatchedClose = 423;
constexpr int16_t kPatErrUnclosedOpen = 424;
constexpr int16_t kPatErrEqualRange = 425;
constexpr int16_t kPatErrBracketCount = 431;
constexpr int16_t kPatErrBracketNoCount = 432;
constexpr int16_t kPatErrBracketItem = 433;
constexpr int16_t kPatErrAfterUnmatched = 447;
constexpr int16_t kPatErrNothingBefore = 454;
// Failing the evaluation.
constexpr int16_t kPatErrBlockCount = 426;
constexpr int16_t kPatErrRepeatNumber = 427;
constexpr int16_t kPatErrRepeatRange = 428;
constexpr int16_t kPatErrCount = 429;
constexpr int16_t kPatErrPool = 430;
// Shortening a result (evaluation goes on). 435, 440, 441 and 442, like 426
// and 429, also reject a text whose symbols have no place in the alphabet
// (a template sum or a walk beyond it) or whose operand is empty where the
// operator divides by its length.
constexpr int16_t kPatErrBlockLong = 434;
constexpr int16_t kPatErrTemplateLong = 435;
constexpr int16_t kPatErrRepeatLong = 436;
constexpr int16_t kPatErrPalindromeLong = 437;
constexpr int16_t kPatErrReverseLong = 438;
constexpr int16_t kPatErrRotateLong = 439;
constexpr int16_t kPatErrWalkUpLong = 440;
constexpr int16_t kPatErrWalkDownLong = 441;
constexpr int16_t kPatErrInterleaveLong = 442;

// The note alert of an error: ^0 names the text evaluated (the caller's
// context entry of string list 1), ^1 the error.
constexpr int16_t kPatErrorAlert = 128;

// ---- The language

// Empties the three pools (allocating them on the first call). Call before
// every evaluation.
void pat_reset();
// Sets the alphabet from a C text: position i is the text's character i (the
// first, "." in both alphabets, is position 0); a lower-case letter a to z
// gets the position of its capital when that is in the alphabet; every other
// character has position 0. At most kPatAlphabetMax symbols are kept.
void pat_set_alphabet(const char* alphabet);
// The position of a symbol byte, and the symbol at a position (0 past the
// alphabet's end).
uint8_t pat_position(uint8_t symbol);
uint8_t pat_symbol(int position);
// Number of symbols of the current alphabet.
int pat_alphabet_length();

// Scans a C text into the token list; false (with the error set) when the
// text is rejected.
bool pat_scan(const char* text);
// The first token of the list pat_scan built (null when it is empty).
PatLangNode* pat_tokens();
// Parses the token list into a tree; the root, or null (with the error set)
// when the text is rejected.
PatLangNode* bparse();
// Evaluates a tree into the text pool; false (with the error set) when the
// evaluation fails. A result cut at its limit is not a failure.
bool pat_eval(const PatLangNode* node, PatText* out);

// Walks from symbol `from` to symbol `to` with `primes` extra cycles,
// appending to `out`: the steps between come from the alphabet, the end is
// `to` as given. Up steps from 8 to 1, down from 1 to 8. False (error 440 or
// 441, `out` holding what was written) when the result would grow past
// kPatResultMax; false with `out->failed` set when a step leaves the alphabet
// (a walk up from above 8, down from ".") or the pool is full.
bool pat_walk_up(PatOut* out, uint8_t from, uint8_t to, int primes);
bool pat_walk_down(PatOut* out, uint8_t from, uint8_t to, int primes);

// Evaluates a pattern text silently: a new NUL-terminated symbol text (an
// OktNewPtr block the caller frees with OktDisposePtr), or null when the text
// is rejected or its evaluation fails. Symbols are never 0 bytes.
char* getpat(const char* text);
// getpat with alert 128 for each error, naming `context_index` (an entry of
// string list 1) as ^0.
char* getpat_with_alerts(const char* text, int16_t context_index);

// The last error of the latest getpat: its index (0 for none, or for a
// character outside the language), and that character (0 for none).
int16_t pat_last_error();
uint8_t pat_last_bad_char();

// Turns the first `length` bytes of a result into numbers in place: each
// symbol becomes its position minus kPatCycleFirst (1 gives 0, 8 gives 7);
// "." and characters outside the alphabet give 255. Nothing for length <= 0.
void pat_to_positions(uint8_t* text, int32_t length);
