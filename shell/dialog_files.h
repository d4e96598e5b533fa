// shell/dialog_files.h: the file and volume helpers of the dialogs and
// writers, and file names between their stored and displayed forms.
//
// Names are counted strings of the system set. A volume is a volume
// reference or working-directory number (platform/okt_files.h).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class TQZString;
struct OktDialogRecord;

// Creates the file with an empty resource map (OktFSpCreateResFile, script
// -1): 0, or the resource error (-48 when a file of that name exists).
OktErr create_resource_file_at(const uint8_t* name, int16_t volume, int32_t folder_id, uint32_t file_type,
                               uint32_t creator);

// The item of the open dialog's "New" button (templates 1603 and 1623).
constexpr int16_t kChooseFileNewItem = 6;
// The templates of choose_or_create_file's open dialog.
constexpr int16_t kChooseFileDialog = 1603;
constexpr int16_t kChooseFileDialogNewer = 1623;

// An open dialog at (40, 40) listing files of type1 and type2 (one type when
// type2 is 0, all files when both are), from template 1623 (1603 on older
// systems) with file_dialog_hook. A chosen file answers true with its name,
// volume and folder. The New button instead asks with a save dialog (prompt
// message 7 and default name message 6 of string list 1, the type menu
// preset to type1); on OK a file of that name is deleted and a new resource
// file of type1 and `creator` made and answered (true). Cancel, or a new file
// that cannot be made, answers false. `name` holds 256 bytes.
bool choose_or_create_file(const uint8_t* prompt, uint8_t* name, int16_t* volume, int32_t* folder_id,
                           uint32_t type1, uint32_t type2, uint32_t creator);
// The open dialog's hook: the New button marks "new file wanted" and closes
// the dialog as cancelled; every other item keeps its standard behaviour.
int16_t file_dialog_hook(int16_t item, OktDialogRecord* dialog);

// Flushes a volume (OktPBFlushVolSync); writers call it after every file they
// write or close. Answers the framework's result.
OktErr flush_volume(int16_t volume);
// The volume's total size and the bytes free to the caller; 0 when the volume
// cannot be measured.
uint64_t volume_total_bytes(int16_t volume);
uint64_t volume_free_bytes(int16_t volume);
// Whether the volume is read-only (the locked bit, 0x80, of its attributes).
bool volume_is_locked(int16_t volume);

// `out` becomes the program file's folder path with a trailing separator,
// followed by `name` (a C text; null appends nothing).
void program_folder_path(const char* name, TQZString& out);

// A stored file name in the form shown to the user and back, through the
// toolkit's transliteration table (direction 1 to display, 0 to store);
// on a Japanese system the name is copied unchanged. `out` holds 256 bytes
// and may be `name`.
void file_name_to_display(const uint8_t* name, uint8_t* out);
void file_name_to_storage(const uint8_t* name, uint8_t* out);
