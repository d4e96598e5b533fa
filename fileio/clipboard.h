// fileio/clipboard.h: the program's clipboard and the Edit commands that fill
// and empty it (Cut, Copy, Paste, Paste In Place, Paste Into New Picture,
// Clear), with their script commands (cut 37, copy 38, paste 39,
// paste_into_new_picture 40, clear 41).
//
// The program keeps one layer record, `clipboard_picture`, that Copy and Cut
// fill and the Paste commands copy into a document. The system clipboard is
// reached through the scrap (platform/okt_scrap.h): the layer crosses it as a
// 'PICT' when the program goes to the background or quits (export) and comes
// back from it when another program has changed it (import); text crosses it
// as 'TEXT'. A picture from the system clipboard is outside data: its frame
// must match its bitmap and give at least 2 x 2 and at most 64,000,000
// pixels, and a row of it must fit the 512,000-byte band it is drawn in
// (width 127,999 at most); anything else is ignored. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kTokenCut = 37;
constexpr int16_t kTokenCopy = 38;
constexpr int16_t kTokenPaste = 39;
constexpr int16_t kTokenPasteIntoNewPicture = 40;
constexpr int16_t kTokenClear = 41;

// Alerts (message indexes of string list 1).
constexpr int16_t kAlertClipboardOutOfMemory = 11;
constexpr int16_t kAlertScrapNotEmptied = 18;
constexpr int16_t kAlertClipboardExportMemory = 132;
constexpr int16_t kAlertClipboardImportMemory = 133;
constexpr int16_t kAlertClipboardLayerNotMade = 249;

// The band the export and the import draw through, and the limits of an
// imported picture.
constexpr int32_t kClipboardBandBytes = 512000;
constexpr int64_t kClipboardMaxImportPixels = 64000000;
// A picture larger than this (height x width x 4 bytes) is exported only
// when the user agrees.
constexpr int64_t kClipboardAskBytes = 0x80000;

// ---- State

// The clipboard layer (owned here; null when empty).
extern FloaterRecord* clipboard_picture;
// Set when a copy filled clipboard_picture and it has not been exported yet.
extern uint8_t clipboard_is_newer;
// The scrap change count last seen or caused by this program.
extern int16_t last_scrap_count;
// Set while the export asks its question.
extern uint8_t exporting_clipboard;
// Set by the command dispatcher around Paste In Place.
extern uint8_t paste_in_place;

// ---- Commands

bool copy_command();
void cut_command();
void clear_command();
// Pastes clipboard_picture into the front document as a new layer: at
// (left, top) with at_position, at its own place under paste_in_place, else
// centred on the view. False, nothing recorded, without a clipboard layer or
// when the copy fails.
bool paste_command(uint8_t at_position, int16_t left, int16_t top);
bool paste_into_new_picture();

// Makes every pixel of `rect` (clipped to the picture) transparent by
// OR-ing 0xFF000000 into it; alert 11 without a row buffer.
void delete_canvas_selection(FloaterRecord* picture, OktRect rect, uint8_t with_progress);

// ---- The system clipboard

// Hands clipboard_picture to the system clipboard as a 'PICT' over the New
// command's paper colour. True when the user was asked first.
bool export_clipboard();
// Takes the system clipboard's 'PICT' as clipboard_picture (an image layer
// at (0, 0)); nothing when the program's own copy is newer.
void import_clipboard();
// Imports when the scrap changed since last seen.
void check_scrap_changed();
// Empties the scrap and the clipboard layer.
void clear_clipboard();
// OktZeroScrap; its -42 shows alert 18.
void zero_scrap();
// The size of the scrap's 'TEXT', 0 when none.
int32_t scrap_has_text();
// A new handle with the scrap's 'TEXT' and a terminating zero, or null.
OktHandle get_scrap_text();
// Puts `text` on the scrap as 'TEXT' (not while the export asks).
void set_scrap_text(const char* text);
// The layer Copy keeps, for the menus (null when empty).
FloaterRecord* copied_floater();
// True while there is a clipboard layer to paste: for the menus' rules and
// for the tokens that need one.
bool clipboard_has_contents();
bool clipboard_holds_picture();

// ---- Script commands

// Binds the Edit menu's routines (cut_command, copy_command, paste_command,
// paste_into_new_picture, clear_command) to the command table.
void bind_clipboard_commands();
uint8_t script_cmd_cut(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t flag);
uint8_t script_cmd_copy(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag);
uint8_t script_cmd_paste(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag);
uint8_t script_cmd_paste_into_new_picture(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t flag);
uint8_t script_cmd_clear(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag);
