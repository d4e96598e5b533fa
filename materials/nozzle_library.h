// materials/nozzle_library.h: the nozzle library and the library nozzle.
//
// One nozzle library file (a block-structured 'NOZL' file) is current; one
// nozzle of it, the library nozzle, is loaded at the nozzle scale and
// installed as the image hose's current nozzle. This unit keeps the library
// and the library nozzle, the nozzle selector (menu 47), Add Nozzle To
// Library (dialog 129), Check Out Nozzle with its scale dialog (224), and
// the recorded choice: "nozzle_change" (162), "nozzle_body" (169),
// "check_out_nozzle" (301) and the extended "nozzle_scale_slider" (75).
//
// Names from tokens and bodies are file names inside the library's folder,
// never paths: they are confined before anything is opened or created.
// User-interface thread only: the library and the nozzle are process-wide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "palettes/drop_down_list.h"
#include "script/script_registry.h"

struct DialogSlider;
struct DocumentRecord;
struct FloaterRecord;
struct PortfolioFile;
struct RecordAddress;
struct Session;

// ---- Numbers

constexpr int16_t kNozzleLibraryKind = 10;              // the library kind of the open dialog
constexpr uint32_t kNozzleLibraryFileType = 0x4E4F5A4C; // 'NOZL'
constexpr int16_t kNozzleSelectorKind = 8;
constexpr int16_t kNozzleSelectorMenu = 47;
constexpr int16_t kNozzleSelectorMenuOffset = 0;
constexpr int16_t kAddNozzleDialogId = 129;
constexpr int16_t kNozzleScaleDialogId = 224;
constexpr int16_t kNozzleScaleDialogField = 3;
constexpr int16_t kNozzleChangeToken = 162;
constexpr int16_t kNozzleBodyToken = 169;
constexpr int16_t kCheckOutNozzleToken = 301;
constexpr int16_t kExtNozzleScaleSlider = 75;
constexpr uint16_t kNozzleChangeTokenFlags = 513;
constexpr uint16_t kNozzleBodyTokenFlags = 1;
constexpr uint16_t kCheckOutNozzleTokenFlags = 0;
constexpr int16_t kNozzleQueryKind = 162;
constexpr int16_t kNozzleChangeLibraryParam = 337; // descriptors
constexpr int16_t kNozzleChangeNameParam = 338;
constexpr int16_t kNozzleScaleSliderParam = 339;
constexpr int16_t kNozzleBodyLibraryParam = 340;
constexpr int16_t kNozzleBodyNameParam = 341;
// States.
constexpr int16_t kStateCurrentNozzle = 131; // the selector box
constexpr int16_t kStateNozzleName = 239;
constexpr int16_t kStateUseBrushGrid = 237;
constexpr int16_t kStateNozzleScale = 240; // 16.16
// Commands.
constexpr int16_t kCommandOpenNozzleLibrary = 230;
constexpr int16_t kCommandSetNozzle = 427;
constexpr int16_t kCommandSetNozzleScale = 431;
constexpr int16_t kCommandCheckOutNozzle = 51;
constexpr int16_t kCommandAddNozzleToLibrary = 8;
// Alerts and strings.
constexpr int16_t kNozzleTransferAlert = 211; // note: the estimated transfer time
constexpr int16_t kNozzleReplaceAlert = 131;  // caution: the library holds that name
constexpr int16_t kNozzleNameTooLongMessage = 335;
constexpr int16_t kNozzleNoMemoryMessage = 11;
constexpr int16_t kNozzleRecordedNameString = 41; // list 3: the recorded alias
constexpr int16_t kNozzleDefaultNameString = 42;  // list 3: the default library
constexpr int16_t kNozzleDescriptionList = 33;    // entries 1 to 3 by the number of ranks

// The longest side of a scaled or checked-out nozzle.
constexpr int32_t kNozzleLibraryMaxSide = 8191;
// Check Out Nozzle accepts a percentage from 1 to 10,000.
constexpr int32_t kCheckOutPercentMin = 1;
constexpr int32_t kCheckOutPercentMax = 10000;
// The longest item name the Add dialog accepts.
constexpr int kNozzleItemNameMax = 31;

// ---- The nozzle body ("nozzle_body" payload), 32-bit words big-endian

constexpr int32_t kNozzleBodyHeadWords = 28;
constexpr int32_t kNozzleBodyHeadBytes = kNozzleBodyHeadWords * 4;

struct NozzleBodyHead {
    int32_t height = 0, width = 0;
    int32_t item_width = 0, item_height = 0;
    int32_t ranks = 0;
    int32_t rank_items[3] = {};
    int32_t columns = 0, rows = 0;
    int32_t use_brush_grid = 0;
    friend bool operator==(const NozzleBodyHead&, const NozzleBodyHead&) = default;
};
// Writes the 112-byte head (words 11 to 27 zero).
void encode_nozzle_body_head(const NozzleBodyHead& head, uint8_t out[kNozzleBodyHeadBytes]);
// Reads and checks a body of `size` bytes: the size at most 1,000,000 and
// equal to the head plus height x width x 4 (in 64 bits), sides 1..8191, a
// valid description (nozzle_description_acceptable) and columns, rows that
// are width / item width and height / item height. False leaves *head alone.
[[nodiscard]] bool decode_nozzle_body_head(const uint8_t* body, size_t size, NozzleBodyHead* head);

// ---- Geometry

// A description the library takes: item width and height above 0, the
// number of ranks 1 to 3, and at least one column and one row of items.
bool nozzle_description_acceptable(int32_t ranks, int32_t item_height, int32_t item_width, int32_t height,
                                   int32_t width);

// The size of a nozzle of height x width in items of item_height x
// item_width scaled by `scale` (16.16): columns = width / item width, rows =
// height / item height; new sides rows x max(1, round(scale x item height))
// and columns x max(1, round(scale x item width)), each at most 8191; the
// new item sides are the new sides / rows and / columns.
struct NozzleScaledSize {
    int32_t height = 0, width = 0;
    int32_t item_height = 0, item_width = 0;
    int32_t rows = 0, columns = 0;
    friend bool operator==(const NozzleScaledSize&, const NozzleScaledSize&) = default;
};
// False for an item side of 0 (or less), or a nozzle smaller than one item.
[[nodiscard]] bool nozzle_scaled_size(int32_t height, int32_t width, int32_t item_height, int32_t item_width,
                                      int32_t scale, NozzleScaledSize* out);

// The check-out scale dialog's rule: a percent of 1 to 10,000 is accepted and
// becomes trunc(percent x 0.01 x 65,536 + 0.5); anything else is refused.
[[nodiscard]] bool check_out_scale_from_percent(int32_t percent, int32_t* scale);
// The scale shown in the dialog: round(scale x 100).
int32_t check_out_percent_from_scale(int32_t scale);

// ---- Names

// Exact comparisons (length and bytes): list 3/42 recorded as 3/41, and back.
void nozzle_name_for_recording(const uint8_t* name, uint8_t* out);
void nozzle_name_for_playback(const uint8_t* name, uint8_t* out);

// ---- Module state

PortfolioFile* current_nozzle_library();
const uint8_t* nozzle_library_name();
int16_t nozzle_library_volume();
int32_t nozzle_library_folder();
const uint8_t* current_nozzle_name();
// The library nozzle picture, or null.
FloaterRecord* current_nozzle();
int32_t nozzle_scale();
int32_t check_out_scale();

// ---- Interfaces

bool open_nozzle_library_file(const uint8_t* name, int16_t volume, int32_t folder);
// "Open Nozzle Library" (230).
void open_nozzle_library();
// Start-up: opens the default library (list 3/42) from the program folder.
bool open_default_nozzle_library();
void reopen_default_nozzle_library();

void set_nozzle(int16_t index);
void select_nozzle_at_address(const RecordAddress& address);
void select_nozzle_by_name(const uint8_t* name);
// Loads the named nozzle (its address looked up when block -1) at the
// nozzle scale as the library nozzle and the image hose's nozzle.
bool load_current_nozzle(const uint8_t* name, RecordAddress* address);
// Releases the image hose's nozzle and its work buffers.
void forget_library_nozzle();

void set_nozzle_scale(int32_t scale);
void set_nozzle_scale_from_slider();
// The "Set Nozzle Scale" slider: attached to a copy of the nozzle scale;
// while it moves the scale follows it and state 240 shows it.
DialogSlider* bind_nozzle_scale_slider(DialogSlider* slider);
void nozzle_scale_slider_track(DialogSlider* slider);

void select_nozzle(const uint8_t* library, const uint8_t* name, const uint8_t* previous_name,
                   const uint8_t* previous_library, int16_t volume, int32_t folder);
void record_nozzle_change(Session* session, const uint8_t* library, const uint8_t* name);
// The recording of the current state into one session (a recording start).
void record_nozzle_to(Session* session);

// check set: true when the library `library` in that folder holds a
// top-level nozzle `name`. Clear: stores the body as that nozzle unless it is
// there already (creating the library file when missing).
bool load_nozzle_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                              const uint8_t* name, const uint8_t* body, size_t body_size);

void refresh_nozzle_selector();
void after_nozzle_library_opened(const uint8_t* previous_library, int16_t volume, int32_t folder);
void show_nozzle_in_selector(const uint8_t* name);

// "Add Nozzle To Library" (8).
void add_nozzle_to_library();
// Writes the check_out_nozzle token into one session, or (null) every recording session.
void record_check_out_nozzle(Session* session);
// "Check Out Nozzle" (51).
void check_out_nozzle_command();
// Dialog 224; false on Cancel or when the dialog cannot be opened.
bool ask_nozzle_scale();

void current_nozzle_picture_name(uint8_t* out);
// List 33 entry 1, 2 or 3 filled with the saved rank counts; empty without
// a library nozzle.
void nozzle_description_text(uint8_t* out);
// The check-out note: "image hose %d items (height %d, width %d)" and its
// two- and three-rank forms.
std::string nozzle_check_out_note(int32_t ranks, const int32_t rank_items[3], int32_t item_height,
                                  int32_t item_width);

int16_t nozzle_selector_index();
RecordAddress nozzle_cell_address(int16_t index);
void select_nozzle_cell_by_address(const RecordAddress& address);

// The text line of "nozzle_scale_slider" with three decimals.
std::string nozzle_slider_line(int32_t scale);

uint8_t nozzle_change_command(ScriptOp operation, Session* session, ScriptToken* header,
                              ScriptContext context, int16_t extra);
uint8_t nozzle_body_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t extra);
uint8_t check_out_nozzle_script_command(ScriptOp operation, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t extra);
uint8_t nozzle_scale_slider_command(ScriptOp operation, Session* session, ScriptToken* header,
                                    ScriptContext context, int16_t extra);

// Binds commands 230, 427, 431, 51 and 8 and the selector's state procedures.
void bind_nozzle_library_commands();

// ---- The selector

class CNozzleSelector : public CDropDownListControl {
  public:
    class CNozCellInfo : public CellInfo {
      public:
        CNozCellInfo(PixelMapHandle picture, const uint8_t* name, int32_t block, int32_t offset);
        CellInfo* Clone() const override;
        int32_t block = -1, offset = 0;
    };

    CNozzleSelector();
    void SyncSelection() override; // "Set Nozzle" with the current index
    void UpdateCells() override;   // the cells from the library's items
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
    // The cell index of a record address, or -1.
    int16_t IndexOfAddress(int32_t block, int32_t offset) const;
    // Cell `index`, or null outside the cells.
    const CNozCellInfo* Cell(int16_t index) const;
};
extern CNozzleSelector* nozzle_selector;
CNozzleSelector* get_nozzle_selector();
void delete_nozzle_selector();
void draw_nozzle_selector(OktWindowRecord* port, const OktRect& rect);
void click_nozzle_selector(OktWindowRecord* port, const OktRect& rect, const OktEventRecord& event);
