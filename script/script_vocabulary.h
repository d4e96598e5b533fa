// script/script_vocabulary.h: the script language's whole vocabulary as
// data: every keyword of the text form with the token id or extended id it
// records, in the order the command handlers register at start-up (which is
// also the order of the keyword table), with the flags each registers.
//
// The registries are filled by the handlers themselves; this table is what
// they must agree with, and what names an id whose handler is not there.
#pragma once
#include <cstdint>
#include <span>

enum ScriptVocabularyKind : uint8_t {
    kVocabToken,      // a token id
    kVocabExtended32, // an extended id with a 32-bit value (token 5)
    kVocabExtended16, // an extended id with a 16-bit value (token 6)
};

// How the keyword is registered.
enum ScriptKeywordForm : uint8_t {
    kKeywordPlain,       // register_script_keyword (flag 0)
    kKeywordUniqueFlag1, // register_script_keyword_unique with flag 1
    kKeywordUniqueFlag0, // register_script_keyword_unique with flag 0
    kKeywordNone,        // a token that exists only in binary sessions
};

struct ScriptVocabularyRow {
    const char* keyword; // null for kKeywordNone
    int16_t id;
    ScriptVocabularyKind kind;
    uint16_t registration_flags; // tokens only
    uint16_t runtime_flags;      // tokens only
    ScriptKeywordForm form;
};

// All rows in registration order: 461 keyword rows and 3 tokens without one.
std::span<const ScriptVocabularyRow> script_vocabulary();
