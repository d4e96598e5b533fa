// script/script_registry.h: the handlers of the script language and the
// three tables that find them: by token id, by extended parameter id and by
// keyword of the text form.
//
// The tables are filled once at start-up by script_init_handlers, before any
// session is recorded or played, and live for the whole run. Registration
// failures show an alert (458 to 463, 11) and leave the tables as they were.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/script_token.h"

struct Session;
struct ScriptPlayer;

// ---- The handler protocol

enum ScriptOp : int16_t {
    kScriptOpRegister = 0,  // register keywords, token or extended id, flags
    kScriptOpParseText = 1, // parse the rest of a text line, write the token into the session
    kScriptOpPrintText = 2, // read the payload, print one text line
    kScriptOpExecute = 3,   // read the payload, perform the command; false stops playback
    kScriptOpDescribe = 4,  // read the payload, describe each field for the parameter editor
};

// The context of a call: the text cursor for op 1, the running player for op 3.
struct ScriptContext {
    const char** text = nullptr;
    ScriptPlayer* player = nullptr;
};

// Returns non-zero on success. A handler asked for an operation it does not
// implement returns true. `header` is null for ops 0 and 1; `keyword_flag` is
// the flag of the keyword that was parsed (op 1), otherwise 0.
using ScriptHandler = uint8_t (*)(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag);

// ---- Flag bits

// Registration flags of a token id, tested by the player before the token runs.
constexpr uint16_t kTokenFlagHeaderLike = 0x0001;       // not tested by the engine
constexpr uint16_t kTokenNeedsPicture = 0x0002;         // else alert 173, playback stops
constexpr uint16_t kTokenNeedsFloater = 0x0004;         // else skipped
constexpr uint16_t kTokenNeedsSelection = 0x0008;       // selection or floater, else skipped
constexpr uint16_t kTokenNeedsShapedSelection = 0x0010; // a selection not marked rectangular
constexpr uint16_t kTokenNeedsClipboard = 0x0020;       // a picture on the clipboard
constexpr uint16_t kTokenNeedsUndo = 0x0040;            // a non-empty undo list
constexpr uint16_t kTokenNeedsWaterColor = 0x0080;      // the floater is a water-colour layer (type 4)
constexpr uint16_t kTokenNoSingleStep = 0x0100;         // does not end a single step
constexpr uint16_t kTokenNamesItem = 0x0200;            // not tested by the engine
constexpr uint16_t kTokenReserved = 0x4000;             // no handler may register the id
constexpr uint16_t kTokenDefaultFlags = kTokenNeedsPicture;

// Run-time flags of a token id, ORed in by set_script_token_flags.
constexpr uint16_t kTokenRunSwitchesDocuments =
    0x0001;                                      // refused on movie frames (307) and in movie mode (404)
constexpr uint16_t kTokenRunMakesLayer = 0x0002; // not tested by the engine
constexpr uint16_t kTokenRunNewPicture = 0x0008; // with 0x0001: clears the map-to-selection flag

// Flags of an extended id.
constexpr uint16_t kExtendedIs32Bit = 0x0001; // carried by token 5; clear: 16-bit, token 6
constexpr uint16_t kExtendedReserved = 0x4000;

// ---- The tables

constexpr int kScriptKeywordCapacity = 500;

struct ScriptTokenEntry {
    ScriptHandler handler = nullptr;
    uint16_t runtime_flags = 0;
    uint16_t registration_flags = 0;
};

struct ScriptExtendedEntry {
    ScriptHandler handler = nullptr;
    uint16_t flags = 0;
};

struct ScriptKeywordEntry {
    ScriptHandler handler = nullptr;
    int32_t name_offset = 0; // into the keyword pool
    int16_t flag = 0;        // handed to the handler when a line with this keyword is parsed
};

// The entry of a token id, or null outside 0..333.
const ScriptTokenEntry* script_token_entry(int id);
// The entry of an extended id, or null outside 0..165.
const ScriptExtendedEntry* script_extended_entry(int id);

// Keywords in registration order: index 0 .. script_keyword_count() - 1.
int script_keyword_count();
const ScriptKeywordEntry& script_keyword(int index);
// The NUL-terminated name of a keyword entry (valid until the next registration).
const char* script_keyword_name(int index);

// Checks a token 5 or 6 against the extended table before its value is read:
// the extended id must be registered (not reserved), carry the value width of
// this token id, and the length must be 12 (token 5) or 10 (token 6).
// BadExtended otherwise; Ok for any other token id.
ScriptTokenStatus check_extended_token(const ScriptToken& header);

// ---- Registration (start-up only)

// Builds all three tables: clears them, reserves ids, and calls every
// command handler with op 0 in the order of the vocabulary. Calling it again
// starts over. Returns false when a table cannot be had.
bool script_init_handlers();

// Appends a keyword with flag 0; no duplicate check. Alert 458 when 500 are registered.
void register_script_keyword(const char* name, ScriptHandler handler);
// As above, but a name already registered gives alert 459 and is not added;
// the flag stored is 1 when the low byte of `flag` is non-zero, else 0.
void register_script_keyword_unique(const char* name, ScriptHandler handler, int16_t flag);
// Installs a token id's handler and registration flags; alert 460 for an id
// outside 0..333, 461 when it has a handler or is reserved. A null handler
// with kTokenReserved reserves the id.
void register_script_token(int16_t id, ScriptHandler handler, uint16_t flags);
// ORs bits into a token id's run-time flags; alert 460 for a bad id.
void set_script_token_flags(int16_t id, uint16_t bits);
// Installs an extended id's handler; 32-bit when the low byte of `is_32bit`
// is non-zero; a null handler reserves it. Alert 462 for an id outside
// 0..165, 463 when it has a handler or flags.
void register_script_extended(int16_t id, ScriptHandler handler, int32_t is_32bit);
// Appends a name and its NUL to the keyword pool and returns its offset;
// alert 11 and offset 0 when the pool cannot grow.
int32_t keyword_pool_add(const char* name);
