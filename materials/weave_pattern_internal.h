// materials/weave_pattern_internal.h: the pattern language's global state and
// the helpers its scanner, parser and evaluator share.
#pragma once
#include <cstdint>
#include <memory>

#include "materials/weave_pattern.h"

// One parenthesis level of the parser: its operand and operator stacks,
// linked through the nodes' `next`.
struct PatLevel {
    PatLangNode* operands = nullptr;
    PatLangNode* operators = nullptr;
};

// The language: alphabet, pools and the switches of getpat_with_alerts.
struct PatLang {
    uint8_t positions[256] = {};
    uint8_t symbols[256] = {};
    int alphabet_length = 0;
    std::unique_ptr<PatLangNode[]> tokens;
    int token_count = 0;
    PatLangNode* first_token = nullptr;
    PatLangNode* last_token = nullptr;
    std::unique_ptr<PatLevel[]> levels;
    std::unique_ptr<uint8_t[]> text;
    int32_t text_used = 0;
    bool alerts = false;
    int16_t context = 0;
    int16_t last_error = 0;
    uint8_t last_bad_char = 0;
};
PatLang& pat_lang();

// Records an error and, under getpat_with_alerts, shows alert 128 for it.
void pat_report(int16_t index);
// The same for a character outside the language, shown as itself.
void pat_report_char(uint8_t ch);

// A token appended to the token list; null (error 430) when the pool is spent.
PatLangNode* pat_new_token(int16_t kind, int16_t op);
// A copy of `length` bytes kept in the text pool; null (error 430) when it
// does not fit.
const uint8_t* pat_keep_text(const uint8_t* bytes, int32_t length);

// Starts a result at the pool's free end; false (error 430) when not even
// its terminating byte fits.
bool pat_begin_out(PatOut* out);
// Appends one symbol; false (error 430, `failed` set) when it does not fit.
bool pat_put(PatOut* out, uint8_t symbol);
// Keeps the result written (its length plus one byte of the pool).
PatText pat_finish_out(const PatOut& out);
