// materials/weave_library.h: the weave library, the weave selector and the
// choice of a weave.
//
// A weave library is a resource file (type 'QWWZ', creator 'QWV7') holding
// each weave as a 6,420-byte 'WEAV' resource named after it, and a 30 x 30
// 'QWWI' icon with the weave's id and name. One library is open at a time;
// at start-up it is the preferences file (list 3/8). Choosing a weave in
// the selector makes it current, pushes its settings to the weave palette
// and records "weaving" (token 108), preceded by "weave_body" (168) when
// another site lacks the weave.
//
// A library or weave name from a token or another site is a name inside its
// folder, never a path: it is confined before anything is opened or
// created. A played-back body is stored only at exactly 6,420 bytes.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "palettes/drop_down_list.h"
#include "platform/okt_resources.h"
#include "script/script_registry.h"

struct Session;
class palette_obj;

// ---- Resources, tokens, commands, states

constexpr OktResType kWeaveLibraryResType = OktFourCC("WEAV");
constexpr OktResType kWeaveIconResType = OktFourCC("QWWI");
constexpr uint32_t kWeaveLibraryFileType = OktFourCC("QWWZ");
constexpr uint32_t kWeaveLibraryCreator = OktFourCC("QWV7");
constexpr int16_t kWeaveIconSide = 30;
constexpr int16_t kWeaveIconRenderSide = 64;

constexpr int16_t kTokenWeaving = 108;
constexpr int16_t kTokenWeaveBody = 168;
constexpr int16_t kWeaveQueryKind = 108;

constexpr int16_t kCommandOpenWeavingLibrary = 236;
constexpr int16_t kCommandSaveWeave = 291;
constexpr int16_t kCommandSetWeave = 479;
constexpr int16_t kCommandWeaveMover = 601;
constexpr int16_t kCommandIndexSaveWeave = 97; // its enable rule: the weave-loaded flag

constexpr int16_t kWeaveSelectorMenu = 49;
constexpr int16_t kWeaveSelectorItemOffset = 2;
constexpr int16_t kWeaveNameDialog = 5;
constexpr int16_t kWeaveNameLimit = 31; // a name typed in dialog 5
constexpr int16_t kWeaveCurrentNameLimit = 63;

// The weave states 338 to 347 are in materials/weave_commands.h.
constexpr int kStateCurrentWeave = 138;

// The names of string list 3: (recorded, file) pairs 7/8 (the preferences
// file), 34/35 and 36/37.
constexpr int16_t kWeaveNamesList = 3;
constexpr int16_t kWeavePrefsRecorded = 7, kWeavePrefsFile = 8;

constexpr int16_t kAlertWeaveLibraryNotOpened = 313;
constexpr int16_t kAlertWeaveNameTooLong = 335;
constexpr int16_t kAlertWeavePlayedLibrary = 342;
constexpr int16_t kCautionWeaveExists = 190;
constexpr int16_t kWeaveLibraryLabel = 135, kWeaveNameLabel = 136;

// The per-event change-mask bit of a recorded weave choice.
constexpr uint32_t kChangeMaskWeave = 0x20;

// ---- Library state

const uint8_t* weave_library_name(); // counted
int16_t weave_library_volume();
int32_t weave_library_folder();
int16_t weave_library_refnum(); // -1: none
// The current weave's name (counted, up to 63 characters).
const uint8_t* current_weave_name();
void current_weave_name(uint8_t* out);
// Set whenever a weave is read through the library, never cleared: the
// enable rule of "Save Weave".
bool weave_loaded();

// ---- Name forms (in place, counted strings in 256-byte buffers)

// Before recording: list 3/8 -> 3/7 and stop; else 3/35 -> 3/34, then 3/37 -> 3/36.
void canonical_library_name(uint8_t* name);
// Before lookup: list 3/7 -> 3/8 and stop, no extension; else 3/34 -> 3/35,
// 3/36 -> 3/37, and the 'QWWZ' extension.
void library_file_name(uint8_t* name);

// ---- The library

// Makes that file the weave library (list 3/8: the preferences file in the
// program folder); alert 313 and false, the previous library staying, when
// it opens neither read-write nor read-only or the name is not a plain name.
bool open_weave_library_file(const uint8_t* name, int16_t volume, int32_t folder);
// Start-up: list 3/8 from the program folder.
bool open_weave_library_from_prefs();
// "Open Weaving Library": the open dialog of kind 7; the selector is
// rebuilt in every case. False on cancel.
bool open_weaving_library();
// "Save Weave": dialog 5, then the current weave as a new 'WEAV' (written
// before the one of that name is removed) with a new icon.
void save_weave();
// Asks for the name (dialog 5; counted `name` in and out, 32 bytes): false
// on cancel or when the dialog cannot open.
bool weave_name_dialog(uint8_t* name);
// Stores the current weave under `name` in the library, replacing a weave
// of that name only once the new one is written; false when nothing was stored.
bool store_current_weave(const uint8_t* name);
// Gives every 'WEAV' without an icon its icon and drops icons without a
// weave ("Weave Mover" runs the library mover on weaves first).
void weave_mover();

// Check mode (`check`): true when library L in (volume, folder) holds a
// weave named W. Store mode: adds `body` (machine order, exactly 6,420
// bytes) as W unless W is there, creating a missing file as 'QWWZ'.
bool load_weave_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                             const uint8_t* weave, std::span<const uint8_t> body);

// ---- Choosing and recording

// "Set Weave" and the selector's choice: the weave of cell `index` becomes
// current; a weave that cannot be read leaves the current one.
void set_weave(int16_t index);
// Records the choice (the body first when a collaborator lacks the weave).
void select_weave(const uint8_t* library, const uint8_t* weave);
// "weaving" into one session (null: every recording session); sets the
// weave bit of the change mask.
void record_weave_change(Session* session, const uint8_t* library, const uint8_t* weave);

// ---- The selector

class CWeaveSelector : public CDropDownListControl {
  public:
    CWeaveSelector();
    ~CWeaveSelector() override;
    // set_weave with the current cell, then redraws 138 (and 369 when the
    // fill source is the weave).
    void SyncSelection() override;
    // One cell per 'QWWI' of the library, in index order.
    void UpdateCells() override;
    // A "Set Weave" command for a cell; none outside the cells.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
};
// The one selector, made on first use with its cells built; null when out of memory.
CWeaveSelector* weave_selector();
void delete_weave_selector();
void refresh_weave_selector();
// An empty name does nothing; otherwise the cell of that name, when there is one, is chosen.
void show_weave_in_selector(const uint8_t* name);
void draw_weave_selector_item(palette_obj* item);
void drop_weave_selector(palette_obj* item);
int16_t weave_selector_index();

// ---- Script handlers

uint8_t script_weaving(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
uint8_t script_weave_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);

// Binds "open_weaving_library", "save_weave", "set_weave" and "weave_mover".
void bind_weave_library_commands();
// Closes the library, drops the selector and the current weave and forgets
// its name and the weave-loaded flag (between tests).
void close_weave_library_for_exit();
