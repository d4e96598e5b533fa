// materials/gradation_library.h: the gradation library, the gradation selector
// and the choice of a gradation.
//
// A gradation library is a resource file (type 'QWGZ') holding gradations as
// 'QWRA' resources (stored records, big-endian) named by their resource names,
// and one 30 x 30 'QWRI' thumbnail per gradation with the gradation's id and
// name. The gradations shipped with the program live in the program's own
// resource file. Choosing a gradation makes it current, pushes its settings to
// the bound controls and records "gradation" (token 107), preceded by
// "gradation_body" (166) when another site lacks it; Capture Grad records
// "capture_gradation" (120). User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "materials/gradation_record.h"
#include "palettes/drop_down_list.h"
#include "platform/okt_resources.h"
#include "script/script_registry.h"

struct Session;

constexpr OktResType kGradationResType = OktFourCC("QWRA");
constexpr OktResType kGradationThumbResType = OktFourCC("QWRI");
constexpr uint32_t kGradationLibraryFileType = OktFourCC("QWGZ");
constexpr uint32_t kGradationLibraryCreator = OktFourCC("QWV7");

constexpr int16_t kTokenGradation = 107;
constexpr int16_t kTokenCaptureGradation = 120;
constexpr int16_t kTokenGradationBody = 166;

constexpr int16_t kGradationSelectorLayoutId = 7; // 'DDSS' 7 of the preferences file
constexpr int16_t kGradationSelectorMenuId = 44;
constexpr int16_t kGradationSelectorKind = 6;
constexpr int16_t kGradationNameDialogId = 173;
constexpr int16_t kGradationThumbSide = 30;
// The largest gradation body a token may carry.
constexpr int32_t kGradationBodyLimit = 1000000;
// The longest item name.
constexpr int kGradationNameLimit = 31;
// The per-event change-mask bit of a gradation choice.
constexpr uint32_t kChangeMaskGradation = 8;

// The open library: file reference (-1 none), counted name, volume, folder.
struct GradationLibraryState {
    int16_t file = -1;
    uint8_t name[64] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    bool read_only = false; // opened read-only: nothing is written into it
};
const GradationLibraryState& gradation_library_state();

// ---- Name forms (string list 3: 7 and 8 the default library, 32 and 33 the other alias)
// The recorded form of a library name; the file-name form (with the 'QWGZ'
// extension, except for string 7's). Counted strings of up to 63 characters.
void gradation_library_canonical_name(const uint8_t* name, uint8_t* out);
void gradation_library_file_name(const uint8_t* name, uint8_t* out);
// True when the file-name form of `name` is string 8: the program's own resources.
bool gradation_library_is_program_resources(const uint8_t* name);

// ---- The library
// Opens a library file read-write, else read-only. False (alert 314) when both
// fail, the previous library staying. Otherwise stores the name and place and
// closes the previous library unless it is the same file, the program's own
// resource file or none. A name that is not a plain file name (a path, "..")
// is refused like a file that does not open.
bool open_gradation_library_file(const uint8_t* file_name, int16_t volume, int32_t folder);
// The same with another message for a file that does not open (playback's 340).
bool open_gradation_library_file_alerting(const uint8_t* file_name, int16_t volume, int32_t folder,
                                          int16_t alert);
// True when `name` is a plain file name in the folder (no path, no "..", no
// link out of it): what a name from a token or another site must be before
// anything is opened or created by it.
bool gradation_library_name_is_confined(const uint8_t* name, int16_t volume, int32_t folder);
// True for the gradation that must never be removed or replaced: string
// 1/339's (the two-point gradation) in the preferences file.
bool gradation_is_protected(int16_t file, const uint8_t* name);
// Copies every gradation of `source` into `target` when `target` holds none
// (the first run's preferences file); true when any was copied.
bool seed_gradation_library(int16_t target, int16_t source);
// Library files hold gradations and thumbnails in file (big-endian) order;
// these convert a resource's data of `type` ('QWRA' or 'QWRI') in place to
// machine order after reading and back before writing. False, the data
// unchanged, when they do not fit the type's layout.
bool gradation_resource_to_machine(OktResType type, OktHandle data);
bool gradation_resource_to_file(OktResType type, OktHandle data);
// True when `size` is exactly the size the head (machine order) gives.
bool gradation_body_size_matches(const GradationHead& head, size_t size);
// At start-up: the library the preferences name, from the program folder,
// seeding the shipped gradations into it on a first run.
bool open_gradation_library_from_prefs();
// Command "Open Grad Library".
void open_gradation_library();
// What that command does with the file chosen, also for a library handed to
// the program (the command line, a dropped file): opens it (alert 314 when it
// does not open), makes the thumbnails its gradations lack and refreshes the
// selector.
void open_gradation_library_named(const uint8_t* file_name, int16_t volume, int32_t folder);
// Closes the open library unless it is a file kept open, and forgets its
// name and place (between tests).
void close_gradation_library_for_exit();
// The default library again when the current one lies in a legacy folder.
void reopen_default_gradation_library();
// A 'QWRI' for every 'QWRA' lacking one; then removes every 'QWRI' whose id
// has no 'QWRA'. A read-only library keeps the thumbnails it has.
void build_gradation_thumbnails();

// ---- The current gradation
// Command "Set Grad": the selector's cell `index` becomes current (nothing
// for an index out of range).
void set_gradation(int16_t index);
// Announces and records the choice (the body first when another site lacks it).
void select_gradation(const uint8_t* library, const uint8_t* gradation);
// Token 107 into one session; sets the gradation bit of the change mask.
void record_gradation_change(Session* session, const uint8_t* library, const uint8_t* gradation);
// Test mode (`body` null): whether the library holds the gradation. Add mode:
// stores the stored-form `body` of `size` bytes under the name, replacing an
// item of that name only once the new one is in, and refreshes the selector
// when the library is the current one. The library name is confined to a
// plain file name before anything is opened or created; a body that fails the
// record checks is refused.
bool load_gradation_from_library(const uint8_t* library, int16_t volume, int32_t folder,
                                 const uint8_t* gradation, const uint8_t* body, size_t size);
// Makes the named gradation of the library current (a detached copy), without
// touching controls or recording. False when there is none.
bool load_gradation_by_name(const uint8_t* name);
// Command "Save Grad".
void save_gradation();
// Makes a gradation from the top row (wider than high) or left column of the
// operation rectangle; `name` (counted, 32 bytes) in and out. True when stored.
bool capture_gradation(uint8_t* name);
// Command "Capture Grad".
void capture_gradation_command();

// ---- The selector
class CGradSelector : public CDropDownListControl {
  public:
    CGradSelector();
    ~CGradSelector() override;
    void SyncSelection() override;
    void UpdateCells() override;
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
};
CGradSelector* gradation_selector();
void delete_gradation_selector();
void refresh_gradation_selector();
void show_gradation_in_selector(const uint8_t* name);
void draw_gradation_selector_item();
void drop_gradation_selector();

// ---- Script tokens
uint8_t script_gradation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t script_gradation_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_capture_gradation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t keyword_flag);

// Binds "open_gradation_library", "set_gradation", "save_gradation" and
// "capture_gradation_command".
void bind_gradation_library_commands();
