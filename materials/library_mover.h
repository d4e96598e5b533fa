// materials/library_mover.h: the library mover, a modal dialog that shows two
// library files of one kind side by side and copies, deletes and renames
// their items.
//
// The same dialog serves the ten library kinds and their three storages:
// resource files (one typed resource per item, with its companion
// resources), block-structured files (one stored layer or group per item)
// and session files (one entry per script). Side 1 starts with the kind's
// current library, side 2 empty; every change is written to the file at
// once and there is no undo.
//
// The storage operations below take the kind and the files explicitly, so
// they run outside the dialog as well. A copy over an item of the same name
// stores the new item first and removes the old one only once the new one
// is in the file, so that a failed copy never loses the item the target
// held. User-interface thread only.
#pragma once
#include <cstdint>

#include "materials/library_file.h"
#include "materials/library_kinds.h"
#include "platform/okt_files.h"
#include "platform/okt_lists.h"
#include "platform/okt_resources.h"
#include "platform/okt_types.h"

struct OktDialogRecord;
struct SessionFile;

// Dialog 45, the mover, and its items.
constexpr int16_t kMoverDialogId = 45;
enum : int16_t {
    kMoverDone = 1,
    kMoverOpenClose1 = 2,
    kMoverList1 = 3,
    kMoverName1 = 4,
    kMoverOpenClose2 = 5,
    kMoverNew = 6,
    kMoverList2 = 7,
    kMoverName2 = 8,
    kMoverRename = 9,
    kMoverHidden10 = 10,
    kMoverHidden11 = 11,
    kMoverHidden12 = 12,
    kMoverDelete = 13,
    kMoverKindText = 14,
    kMoverItemName = 15,
};
// Dialog 46, the new name of an item.
constexpr int16_t kMoverRenameDialogId = 46;
enum : int16_t { kMoverRenameOk = 1, kMoverRenameCancel = 2, kMoverRenameName = 3 };

// Entries of string list 1 the mover shows.
constexpr int16_t kMoverOpenTitleEntry = 121;  // "Open" on a side without a library
constexpr int16_t kMoverCloseTitleEntry = 122; // "Close" on a side with one
constexpr int16_t kMoverUntitledEntry = 6;     // the default name of a new file
constexpr int16_t kMoverKeptGradationEntry = 339;
constexpr int16_t kMoverKindTextList = 400;

// Alert messages.
constexpr int16_t kMoverAlertNoMemory = 11;
constexpr int16_t kMoverAlertCannotOpen = 19;
constexpr int16_t kMoverAlertSameFile = 148;
constexpr int16_t kMoverAlertCopyFailed = 246;
constexpr int16_t kMoverAlertNameTooLong = 335;
constexpr int16_t kMoverAlertNameUsed = 604;

// The list definitions of the two sides' item lists.
constexpr int16_t kMoverListDefSide1 = 1005;
constexpr int16_t kMoverListDefSide2 = 1006;

// The bytes a cell's name may hold, and a new name's longest length.
constexpr int kMoverCellNameMax = 63;
constexpr int kMoverItemNameMax = 31;

enum class MoverStorage : uint8_t { kResource, kBlock, kSession };

// What the mover takes for one kind. Texts are entries of string list 1
// (the kind text of list 400).
struct MoverKindSettings {
    OktResType item_type = 0;    // 0 for the block kinds
    uint32_t file_type = 0;      // of a new file and the first offered
    const char* extension = "";  // of a new file
    int16_t title = 0;           // the window title
    int16_t kind_text = 0;       // list 400
    int16_t open_prompt = 0;     // list 1
    int16_t new_file_prompt = 0; // list 1
    int16_t rename_title = 0;    // list 1
};

// The settings of `kind` (1 to 10), with `session` choosing the session-file
// form of kind 4; null for any other kind.
const MoverKindSettings* mover_kind_settings(LibraryKind kind, bool session);
// Where items of `kind` live: block for 5, 9 and 10, session for kind 4 in
// session mode, resource otherwise.
MoverStorage mover_storage(LibraryKind kind, bool session);
// The continuation type of a resource item's chain: 'BLKC' for kind 3,
// 'RECC' for kind 4, 0 for the others.
OktResType mover_chain_type(LibraryKind kind);
// The named companion of a resource item ('PICT' 3, 'QWRI' 6, 'QWWI' 7,
// 'LITP' 8, 'QWPI' 1), 0 for none. Kind 4's 'SESP' goes by the item's id.
OktResType mover_named_companion_type(LibraryKind kind);
// The resource type that holds a kind's items in a resource library ('QWRA'
// for gradations, 'WEAV' for weaves: not the thumbnail type of the lists).
OktResType mover_item_type(LibraryKind kind);
// The file types the open dialog offers for `kind`: one, or two for kinds
// 3, 6, 7 and 8 ('QWST' second). Returns how many were written.
int16_t mover_offered_file_types(LibraryKind kind, bool session, uint32_t types[2]);

// ---- The dialog

// Runs the whole dialog for `kind`. `caller_block` is the open
// block-structured library of kinds 5, 9 and 10, `caller_session` the script
// session file of kind 4 in session mode; both null otherwise. A kind
// outside 1 to 10 does nothing. Session mode is kind 4 with a session file.
void library_mover_dialog(LibraryKind kind, PortfolioFile* caller_block, SessionFile* caller_session);

// Binds "library_mover_dialog", the routine of the mover commands: the kind
// is the command's value (inline rows, keys) or its row's first argument;
// the block kinds and session scripts pass their open library.
void bind_library_mover_commands();

// The cell procedures of list definitions 1005 and 1006: the draw message
// draws the item's cell with its preview and no name; every other message
// does nothing.
void mover_cell_proc_side1(int16_t message, bool selected, const OktRect* cell_rect, OktCell cell,
                           const uint8_t* data, int16_t data_len, OktList* list);
void mover_cell_proc_side2(int16_t message, bool selected, const OktRect* cell_rect, OktCell cell,
                           const uint8_t* data, int16_t data_len, OktList* list);
// The drawing procedure of user items 3 and 7: frames the side and redraws
// its list.
void draw_mover_list_item(OktDialogRecord* dialog, int16_t item);

// The selection after a list rebuild: side 2's selected cell, else side 1's,
// else none; its name goes to item 15.
void find_mover_selection();
// The item name a list cell holds, as a counted string into `name`: at most
// 63 bytes of it, whatever the cell holds; empty for a cell outside the list.
void mover_cell_name(OktList* list, OktCell cell, uint8_t name[kMoverCellNameMax + 1]);
// Whether `name` (counted, may be null) can name an item: a library item
// has a name of at least one byte, and the storage operations refuse
// any other (a resource stored under an empty name is nameless).
bool mover_item_name_usable(const uint8_t* name);
// Rename and Delete are enabled while there is a selection.
void update_mover_buttons();
// Copies the selected item to the other side (a drag ended there).
void copy_selected_library_item();
// Deletes the selected item from its side (Delete, or Backspace and Delete
// keys), without confirmation.
void delete_selected_library_item();
// After the dialog, or a change to a library the system uses: refreshes the
// kind's chooser (kind 8 has none).
void refresh_kind_selector(LibraryKind kind);

// Whether `name` (a counted string) may become the new name of an item of a
// side whose items are `names` (counted strings, `count` of them): 0 when it
// may, 335 when it is longer than 31 characters, 604 when any item of the
// side has that name already (its own present name included), -1 when empty.
int16_t mover_rename_refusal(const uint8_t* name, const uint8_t* const* names, int count);

// ---- Resource storage

// Opens `file` read/write as a resource file, the current resource file kept.
// -1 with alert 19 when it cannot be opened, -1 with alert 148 when it is the
// file of `other_reference`.
int16_t open_mover_resource_file(const OktFileSpec& file, int16_t other_reference);
// One above the highest id of any resource of `item_type` or `chain_type` in
// file `reference` alone; `none` when it holds neither, -1 when the highest
// is 32767 (no id is left above it).
int16_t next_chain_item_id(int16_t reference, OktResType item_type, OktResType chain_type, int16_t none);
// Whether `reference` is the preferences file and `name` entry 339 of string
// list 1: that gradation is never deleted nor overwritten.
bool is_kept_preferences_gradation(LibraryKind kind, int16_t reference, const uint8_t* name);
// Removes the item of `name` from file `reference` with its companions.
// False, changing nothing, for the kept gradation of the preferences file.
bool delete_resource_library_item(LibraryKind kind, int16_t reference, const uint8_t* name);
// Copies the item of `name` with its companions from `source` to `target`.
// An item of that name in the target keeps its id for the copy and is
// removed once the copy is stored. False when nothing was copied.
bool copy_resource_library_item(LibraryKind kind, int16_t source, int16_t target, const uint8_t* name);
// Renames the item and its named companions; false when no item has the old
// name.
bool rename_resource_library_item(LibraryKind kind, int16_t reference, const uint8_t* old_name,
                                  const uint8_t* new_name);

// ---- Block-structured storage

// Copies the top-level item of `name` from `source` into `target`; an item
// of that name in the target is removed once the copy is stored. False
// (alert 246 when the copy failed) with the target as it was.
bool copy_block_library_item(PortfolioFile* source, PortfolioFile* target, const uint8_t* name);
// Copies the record tree at `address` (a layer's tiles, a group's members,
// thumbnail and paths records); the new address, or (-1, 0) with nothing of
// it left in the target and alert 246.
RecordAddress copy_library_floater_tree(PortfolioFile* source, PortfolioFile* target, RecordAddress address,
                                        bool top_level);
// The first top-level item of `old_name` takes `new_name`, written in place.
bool rename_block_library_item(PortfolioFile* file, const uint8_t* old_name, const uint8_t* new_name);

// ---- Session storage

// Copies the entry of `name` (its bytes and stored preview) from `source`
// into a new entry of `target`; an entry of that name there is deleted once
// the copy is written.
bool copy_session_library_item(SessionFile* source, SessionFile* target, const uint8_t* name);
bool rename_session_library_item(SessionFile* file, const uint8_t* old_name, const uint8_t* new_name);
