// materials/weave_pattern.cpp: the pattern language's state, alphabet, pools
// and the getpat drivers.
#include "materials/weave_pattern.h"

#include <algorithm>
#include <cstring>

#include "materials/weave_pattern_internal.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"

// Holds the one shared state of the pattern language and drives an evaluation from text to symbol
// text. Tokens, words and operator results are taken from fixed pools by advancing counters, and
// pat_reset rewinds them all, so pointers into the pools must not be kept across a reset. The
// getpat drivers scan, parse and evaluate over that state, then copy the result into a block of
// its own that survives the next reset. The alphabet tables stay in force afterwards, and
// pat_to_positions needs the same alphabet the text was evaluated with.
PatLang& pat_lang()
{
    static PatLang lang;
    return lang;
}

void pat_reset()
{
    PatLang& lang = pat_lang();
    // The three pools are made together, so testing one is enough. Later resets only rewind the
    // counters and leave old bytes in place.
    if (!lang.tokens) {
        lang.tokens = std::make_unique<PatLangNode[]>(kPatTokenPool);
        lang.levels = std::make_unique<PatLevel[]>(kPatLevelPool);
        lang.text = std::make_unique<uint8_t[]>(kPatTextPool);
    }
    lang.token_count = 0;
    lang.first_token = lang.last_token = nullptr;
    lang.text_used = 0;
}

void pat_set_alphabet(const char* alphabet)
{
    PatLang& lang = pat_lang();
    std::fill(std::begin(lang.positions), std::end(lang.positions), uint8_t(0));
    std::fill(std::begin(lang.symbols), std::end(lang.symbols), uint8_t(0));
    int length = 0;
    for (; alphabet && alphabet[length] && length < kPatAlphabetMax; ++length) {
        const auto ch = static_cast<uint8_t>(alphabet[length]);
        lang.symbols[length] = ch;
        // If a symbol occurs twice, its last place wins here, while both places still yield it
        // through pat_symbol.
        lang.positions[ch] = uint8_t(length);
        // In the thread alphabet "A" is at position 11, so "a" gets 11 too.
        if (ch >= 'A' && ch <= 'Z')
            lang.positions[ch - 'A' + 'a'] = uint8_t(length);
    }
    lang.alphabet_length = length;
}

uint8_t pat_position(uint8_t symbol)
{
    return pat_lang().positions[symbol];
}

uint8_t pat_symbol(int position)
{
    const PatLang& lang = pat_lang();
    return position >= 0 && position < lang.alphabet_length ? lang.symbols[position] : 0;
}

int pat_alphabet_length()
{
    return pat_lang().alphabet_length;
}

static void pat_show_alert(int16_t index, uint8_t ch)
{
    const PatLang& lang = pat_lang();
    if (!lang.alerts)
        return;
    uint8_t context[256] = {};
    uint8_t message[256] = {};
    OktGetIndString(context, kGeneralMessagesList, lang.context);
    // Index 0 means a character outside the language; it is shown as a counted string of length
    // one.
    if (index != 0) {
        OktGetIndString(message, kGeneralMessagesList, index);
    } else {
        message[0] = 1;
        message[1] = ch;
    }
    OktParamText(context, message, nullptr, nullptr);
    note_alert(kPatErrorAlert);
}

void pat_report(int16_t index)
{
    PatLang& lang = pat_lang();
    lang.last_error = index;
    // The two error fields exclude each other: each report clears the other one, and the latest
    // report replaces any before it.
    lang.last_bad_char = 0;
    pat_show_alert(index, 0);
}

void pat_report_char(uint8_t ch)
{
    PatLang& lang = pat_lang();
    lang.last_error = 0;
    lang.last_bad_char = ch;
    pat_show_alert(0, ch);
}

PatLangNode* pat_new_token(int16_t kind, int16_t op)
{
    PatLang& lang = pat_lang();
    if (lang.token_count >= kPatTokenPool) {
        pat_report(kPatErrPool);
        return nullptr;
    }
    PatLangNode* node = &lang.tokens[lang.token_count++];
    *node = PatLangNode{};
    node->kind = kind;
    node->op = op;
    if (lang.last_token)
        lang.last_token->next = node;
    else
        lang.first_token = node;
    lang.last_token = node;
    return node;
}

const uint8_t* pat_keep_text(const uint8_t* bytes, int32_t length)
{
    PatLang& lang = pat_lang();
    // One byte beyond the text is needed for the NUL: with 9,990 bytes used, 9 characters fit and
    // 10 are refused.
    if (length + 1 > kPatTextPool - lang.text_used) {
        pat_report(kPatErrPool);
        return nullptr;
    }
    uint8_t* kept = lang.text.get() + lang.text_used;
    std::memcpy(kept, bytes, size_t(length));
    kept[length] = 0;
    lang.text_used += length + 1;
    return kept;
}

bool pat_begin_out(PatOut* out)
{
    PatLang& lang = pat_lang();
    const int32_t free_bytes = kPatTextPool - lang.text_used;
    *out = PatOut{};
    if (free_bytes < 1) {
        pat_report(kPatErrPool);
        out->failed = true;
        return false;
    }
    out->bytes = lang.text.get() + lang.text_used;
    // Holds back one byte for the NUL of pat_finish_out. The space is not claimed yet, so nothing
    // else may take text from the pool until the result is finished.
    out->room = std::min<int32_t>(kPatResultMax, free_bytes - 1);
    return true;
}

bool pat_put(PatOut* out, uint8_t symbol)
{
    if (out->failed)
        return false;
    if (out->length >= out->room) {
        pat_report(kPatErrPool);
        out->failed = true;
        return false;
    }
    out->bytes[out->length++] = symbol;
    return true;
}

PatText pat_finish_out(const PatOut& out)
{
    PatLang& lang = pat_lang();
    out.bytes[out.length] = 0;
    // Only now does the result own its bytes; an unfinished one is simply overwritten by the next.
    lang.text_used += out.length + 1;
    return PatText{out.bytes, out.length};
}

static char* pat_evaluate(const char* text)
{
    PatLang& lang = pat_lang();
    // Makes the pools when no reset came first; once they exist, this does not empty them.
    if (!lang.tokens)
        pat_reset();
    lang.last_error = 0;
    lang.last_bad_char = 0;
    if (!pat_scan(text ? text : ""))
        return nullptr;
    const PatLangNode* root = bparse();
    PatText result;
    // A shortened result passes as a success, so the error index can be non-zero beside a non-null
    // text. Null alone tells of failure.
    if (!root || !pat_eval(root, &result))
        return nullptr;
    char* copy = OktNewPtr(result.length + 1);
    if (!copy) {
        // Running out of memory sets no error index.
        if (lang.alerts)
            alert_text("PatLang: getpat failed");
        return nullptr;
    }
    std::memcpy(copy, result.bytes, size_t(result.length));
    copy[result.length] = 0;
    return copy;
}

char* getpat(const char* text)
{
    pat_lang().alerts = false;
    return pat_evaluate(text);
}

char* getpat_with_alerts(const char* text, int16_t context_index)
{
    PatLang& lang = pat_lang();
    lang.alerts = true;
    lang.context = context_index;
    char* result = pat_evaluate(text);
    // Switched off again so that later reports outside this call stay silent.
    lang.alerts = false;
    return result;
}

int16_t pat_last_error()
{
    return pat_lang().last_error;
}

uint8_t pat_last_bad_char()
{
    return pat_lang().last_bad_char;
}

void pat_to_positions(uint8_t* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        text[i] = uint8_t(pat_position(text[i]) - kPatCycleFirst);
}
