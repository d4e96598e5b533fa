// fileio/document_script_commands.h: the script commands that record and
// replay the document file commands: open (55, also "lumarti5_open"),
// clone_open (56), close (57), clone (58), save (140), save_as (141) and
// revert (230).
//
// Recorded paths are outside input: a path or name in an open, clone_open
// or save_as token is confined to the program's folder (or the shared
// folder of a collaboration) before anything is opened or written, and the
// tokens that save, close or revert (save, save_as, close, revert) are read
// past without running when they come from another site: another site
// never overwrites, closes or rereads this site's files. Opens from another
// site run, inside the shared folder. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

constexpr int16_t kTokenOpen = 55;
constexpr int16_t kTokenCloneOpen = 56;
constexpr int16_t kTokenClose = 57;
constexpr int16_t kTokenClone = 58;
constexpr int16_t kTokenSave = 140;
constexpr int16_t kTokenSaveAs = 141;
constexpr int16_t kTokenRevert = 230;

// The answer to the question about the paths of older files that a replayed
// open gives (0 drop them, 1 convert them to shapes, 2 cancel the open).
int16_t& open_path_choice();

// The folder recorded paths are confined to: the collaboration's shared
// folder while one runs, else the program's.
void recorded_path_folder(int16_t* volume, int32_t* folder);

// The recorders. Paths are C texts ('\' becomes ':'); one that does not fit
// a token is not recorded rather than cut short.
void record_open_token(const char* path);
void record_clone_open_token(const uint8_t* name);
void record_close_token();
void record_clone_token();
void record_save_token();
void record_save_as_token(const char* path, int16_t kind, int16_t flags);
void record_revert_token();

uint8_t script_cmd_open(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);
uint8_t script_cmd_clone_open(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_cmd_close(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t script_cmd_clone(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t script_cmd_save(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);
uint8_t script_cmd_save_as(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
uint8_t script_cmd_revert(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
