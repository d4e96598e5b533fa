// materials/pattern_library.h: the pattern library, the current pattern and
// the pattern selector.
//
// Patterns are stored in block library files of type 'PATL' (one 'FLOT'
// item each, kind fields: pattern kind, shift, lengths 3 and 4). One pattern
// library and one current pattern are current at a time; the current
// pattern is loaded from the library at the pattern scale (each side clamped
// to 1..8191) and becomes the clone source. Choosing a pattern records
// "pattern_change" (with "pattern_body" first when a collaborator lacks it).
//
// A library name from a token or a file is a name, never a path: it is
// confined to its folder before anything is opened or created. A pattern
// body's size must equal its head's height x width x 4 plus the head.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "materials/library_file.h"
#include "palettes/drop_down_list.h"
#include "script/script_registry.h"

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
}
struct DialogSlider;
struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;
struct Session;
class palette_obj;

// ---- Tokens, commands, states, resources

constexpr int16_t kTokenPatternChange = 163;
constexpr int16_t kTokenPatternBody = 167;
constexpr int16_t kTokenCheckOutPattern = 302;
constexpr int16_t kExtendedPatternScale = 76;
constexpr int16_t kPatternQueryKind = 163;

constexpr int16_t kPatternSelectorMenu = 46;
constexpr int16_t kPatternSelectorKind = 4;
constexpr int16_t kPatternSelectorItemOffset = 2;

constexpr int kStateCurrentPattern = 134;
constexpr int kStatePatternColumns = 271;
constexpr int kStatePatternName = 273;
constexpr int kStatePatternOffset = 274;
constexpr int kStatePatternPreview = 275;
constexpr int kStatePatternRows = 276;
constexpr int kStatePatternScale = 277;
constexpr int kStatePatternType = 278;

constexpr int16_t kCommandOpenPatternLibrary = 232;
constexpr int16_t kCommandSetPattern = 440;
constexpr int16_t kCommandSetPatternOffset = 441;
constexpr int16_t kCommandSetPatternScale = 442;
constexpr int16_t kCommandSetPatternType = 443;
constexpr int16_t kCommandCheckOutPattern = 52;
constexpr int16_t kCommandAdjustPatternOrigin = 12;
constexpr int16_t kCommandAddImageToLibrary = 7;

constexpr int16_t kPatternAliasRecorded = 39; // of string list 3
constexpr int16_t kPatternAliasFile = 40;     // of string list 3: the default library
constexpr int16_t kAddImageDialog = 126;
constexpr int16_t kAlertPatternLibraryNotOpened = 251;
constexpr int16_t kAlertPatternEstimate = 212;
constexpr int16_t kAlertPatternReplace = 134;
constexpr int16_t kStringPatternRows = 374;    // of string list 1
constexpr int16_t kStringPatternColumns = 375; // of string list 1
constexpr int16_t kStringAddImagePrompt = 525; // of string list 1

// The change-mask bit of a recorded pattern choice.
constexpr uint32_t kChangePatternChoice = 0x10;

// Sides of a scaled pattern.
constexpr int32_t kPatternMaxSide = 8191;

// ---- The pattern body (payload of "pattern_body"): 32-bit big-endian words
// 0 height, 1 width, 2 kind, 3 shift, 4 length 3, 5 length 4, 6..21 zero,
// from word 22 the rows.
constexpr int32_t kPatternBodyHeadWords = 22;
constexpr int32_t kPatternBodyHeadBytes = kPatternBodyHeadWords * 4; // 88

// The body of an image layer or picture (its colour plane, its pattern
// fields), or empty when it would pass 1,000,000 bytes or memory runs out.
std::vector<uint8_t> pattern_body_of(FloaterRecord* pattern);
// A new transparent image layer made from a body with the pattern switch
// on and the kind, shift and lengths of the head; null when the body's size
// is not 88 + 4 x height x width (64-bit, at most 1,000,000 bytes), a side is
// outside 1..8191 or memory runs out.
FloaterRecord* pattern_layer_from_body(std::span<const uint8_t> body);

// ---- Pure rules

// round(scale x side) with scale 16.16, clamped to 1..8191.
int32_t scaled_pattern_side(int32_t side, int32_t scale);
// FixRatio(shift, extent) as the shift fraction: 0 for an extent of 0 or less.
int32_t pattern_fraction_of(int32_t shift, int32_t extent);
// The shift fraction a kind takes from its picture: 0 for kind 1,
// FixRatio(shift, width) for kind 2, FixRatio(shift, height) for kind 3.
int32_t pattern_fraction_for(const FloaterRecord* pattern);
// round(fraction x width) for kind 2, x height for kind 3, 0 for kind 1.
int32_t pattern_shift_from_fraction(int16_t kind, int32_t fraction, int32_t height, int32_t width);

// ---- Module state

PortfolioFile* current_pattern_library();
const uint8_t* pattern_library_name(); // counted
int16_t pattern_library_volume();
int32_t pattern_library_folder();
const uint8_t* current_pattern_name(); // counted
RecordAddress current_pattern_address();
// The loaded current pattern (a picture), or null.
DocumentRecord* current_pattern();
int32_t pattern_scale();                  // 16.16, 1.0 at first
int32_t pattern_shift_fraction();         // 16.16
extern int16_t pattern_preview_offset[2]; // vertical, horizontal
// While set, choosing a pattern records nothing.
extern uint8_t pattern_selection_suppressed;

// The pattern library's names: list 3/40 <-> list 3/39 (case ignored); the
// playback form also takes the 'PATL' extension. In place, counted, 256 bytes.
void pattern_name_for_recording(uint8_t* name);
void pattern_name_for_playback(uint8_t* name);

// ---- The selector

class CPatternSelector : public CDropDownListControl {
  public:
    // A cell: its 30 x 30 picture, its name and its record address.
    class CPatCellInfo : public CellInfo {
      public:
        CPatCellInfo() = default;
        CellInfo* Clone() const override;
        RecordAddress address = kNoRecordAddress;
    };

    CPatternSelector();
    // Runs "Set Pattern" with the current index, then redraws state 134.
    void SyncSelection() override;
    // Rebuilds the cells from the current library's top-level items that
    // have a thumbnail.
    void UpdateCells() override;
    // A "Set Pattern" command (library name, cell name) for a cell; none outside the cells.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;

    // The record address of a cell; (-1, 0) outside the cells.
    RecordAddress CellAddress(int16_t index) const;
    // Makes the cell of that address current; false when there is none.
    bool SelectCellByAddress(RecordAddress address);
};
// The one selector, made on first use with its cells built; null when out of memory.
CPatternSelector* pattern_selector();
void delete_pattern_selector();

// ---- Opening the library

// Opens the file there (its name confined to the folder) as the current
// library; false keeps the current one.
bool open_pattern_library_file(const uint8_t* name, int16_t volume, int32_t folder_id);
// "Open Pattern Library": the open dialog of kind 9; the selector is rebuilt in every case.
void open_pattern_library();
// Start-up: the default library (list 3/40) from the program folder; false
// when it cannot be opened.
bool open_default_pattern_library();
// When the current library lies in a legacy folder: the default one from
// the program folder, and the selector rebuilt.
void reopen_default_pattern_library();
void after_pattern_library_opened(const uint8_t* previous_library, int16_t volume, int32_t folder_id);
void refresh_pattern_selector();

// ---- Choosing

void set_pattern(int16_t index);
void select_pattern_at_address(RecordAddress address);
void select_pattern_by_name(const uint8_t* name, bool keep_source);
// Loads the named item (looking its address up when unknown) at the pattern
// scale as the current pattern; unless keep_source it becomes the clone source.
bool load_current_pattern(const uint8_t* name, RecordAddress* address, bool keep_source);
// Makes a picture the clone source and the pattern source.
void set_clone_source_command(DocumentRecord* picture);
// True when the picture's pattern switch is on.
bool document_is_pattern(const DocumentRecord* document);
// True when the clone source is the current pattern.
bool clone_source_is_current_pattern();
// The current pattern when it is loaded, else null (the view's name for it).
DocumentRecord* current_pattern_document();

// The recording of a choice.
void select_pattern(const uint8_t* library, const uint8_t* name, const uint8_t* previous_name,
                    const uint8_t* previous_library, int16_t volume, int32_t folder_id);
// "pattern_change" into one session (null: every recording session).
void record_pattern_change(Session* session, const uint8_t* library, const uint8_t* name);

// Check mode: true when the library file of that name (confined to the
// folder) holds a top-level item of that name. Store mode: stores the body
// as that item unless it is there already, creating a missing file as 'PATL'.
bool load_pattern_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder_id,
                               const uint8_t* name, std::span<const uint8_t> body);

// ---- Scale, offset, type

void set_pattern_scale(int32_t scale);
void set_pattern_scale_from_slider();
void set_pattern_offset();
void set_pattern_offset_from_slider(int32_t fraction);
void set_pattern_type(int16_t index);
void refresh_pattern_controls();

// ---- Commands

void add_image_to_library();
void check_out_pattern_command();

// ---- Palette procedures

// The palette's scale and offset sliders (state 277 and 274): bound to the
// scale and the fraction; the track procedures run while they move.
DialogSlider* bind_pattern_scale_slider(DialogSlider* slider);
void pattern_scale_slider_track(DialogSlider* slider);
DialogSlider* bind_pattern_offset_slider(DialogSlider* slider);
void pattern_offset_slider_track(DialogSlider* slider);
// State 275: the rows of the pattern source from the preview offset into
// the off-screen picture's rectangle (pass 2 only).
void draw_pattern_preview(PixelMapHandle picture, const OktRect& rect, int16_t pass);
// "Adjust Pattern Origin": the preview offset follows the mouse until it is released.
bool track_pattern_preview(palette_obj* object, const OktEventRecord& event);
// Lists 1/374 and 1/375 filled with the height and width (0 without a pattern), counted.
void pattern_rows_text(uint8_t* out);
void pattern_columns_text(uint8_t* out);
bool draw_pattern_selector(palette_obj* object, const OktRect& update);
bool click_pattern_selector(palette_obj* object, const OktEventRecord& event);
const uint8_t* current_pattern_picture_name();
int16_t pattern_type_index();
int16_t pattern_selector_index();
RecordAddress pattern_cell_address(int16_t index);
bool select_pattern_cell_by_address(RecordAddress address);

// ---- Script handlers

uint8_t pattern_change_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t pattern_body_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
uint8_t check_out_pattern_script_command(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
uint8_t pattern_scale_slider_command(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t keyword_flag);

// Binds the pattern commands' routines under their dispatcher names.
void bind_pattern_library_commands();
