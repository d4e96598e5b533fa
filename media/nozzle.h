// media/nozzle.h: image-hose nozzles.
//
// A nozzle is an ordinary picture whose canvas is divided into equal cells,
// one item per cell, and whose note text carries a one-line description of
// the division:
//   "image hose %d items (height %d, width %d)"                 one rank of A
//   "image hose %d by %d items (height %d, width %d)"           A by B
//   "image hose %d by %d by %d items (height %d, width %d)"     A by B by C
// This unit holds the description (parser and writer), the current hose
// nozzle with its row buffers and sequence counters, the two ways of making
// a nozzle (describing an opened picture with dialog 160, and building one
// from a group of layers), the `load_nozzle` recording, and the NozzleGrid:
// a per-nozzle pyramid of reduced item images for sampling scaled items.
//
// Items are numbered row by row: item k lies in cell column k mod columns
// and cell row k div columns.
//
// User-interface thread only: the current nozzle is process-wide state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_types.h"

struct FloaterRecord;
struct DocumentRecord;
struct Session;

// ---- Alerts, dialog, strings, state

constexpr int16_t kAlertNoNozzleFile = 333;        // no nozzle file chosen
constexpr int16_t kAlertNoNozzleDescription = 334; // the picture has no valid nozzle description
constexpr int16_t kAlertNozzleGroupMember = 352;   // a group member is a group
constexpr int16_t kAlertNozzleItemOutside = 388;   // the item's cell is not inside the nozzle picture
constexpr int16_t kAlertNozzleTooLarge = 353;      // a nozzle made from a group would pass the size limit
constexpr int16_t kNozzleDialogId = 160;
constexpr int16_t kNozzleStateId = 239;           // publishes the current nozzle's name
constexpr int16_t kNozzleOpenPromptString = 332;  // list 1: the open-file prompt
constexpr int16_t kNozzleFromGroupNameString = 6; // list 1: the name of a nozzle made from a group
constexpr int16_t kLoadNozzleToken = 114;
constexpr int16_t kCommandLoadNozzle = 182;
constexpr int16_t kCommandMakeNozzleFromGroup = 190;

// The dialog's limits: counts of a rank, the number of ranks.
constexpr int16_t kNozzleMaxRankCount = 1000;
constexpr int16_t kNozzleMaxRanks = 3;
// The largest side of a nozzle made from a group, and of a grid's level
// layer (the document size limit); larger ones are refused.
constexpr int32_t kNozzleMaxSide = 16382;

// The marker rank value of a rank whose animator is Sequential.
constexpr int32_t kHoseRankSequential = int32_t(0x80000000u);

// ---- Description

// What a description says: the ranks (1 to 3), the counts of the three ranks
// (each at least 1; unused ranks 1) and the cell size in pixels.
struct NozzleDescription {
    int16_t ranks = 1;
    int16_t counts[3] = {1, 1, 1};
    int16_t cell_height = 0, cell_width = 0;
    friend bool operator==(const NozzleDescription&, const NozzleDescription&) = default;
};

// Reads a description from `text` (`length` bytes, not terminated); false
// for any text that is not exactly one of the three forms (words in any
// letter case, numbers signed 16-bit) and for a count or cell side below 1.
[[nodiscard]] bool scan_nozzle_description(const uint8_t* text, int length, NozzleDescription* out);
// The description's text in the form for its number of ranks.
std::string format_nozzle_description(const NozzleDescription& description);

// Parses the picture's counted description text (a Pascal string; null
// fails) and, on success, makes it the description of the current hose
// nozzle: its ranks, counts, cell size, columns and rows for `picture`
// (whose width and height give the columns and rows). Fails when the cells
// that fit (columns x rows) are fewer than A x B x C.
bool parse_nozzle_description(const uint8_t* counted_text, const FloaterRecord* picture);

// ---- The current hose nozzle

struct HoseNozzle {
    // The nozzle picture (an open document, held by one reference), or null.
    DocumentRecord* picture = nullptr;
    int16_t cell_width = 0, cell_height = 0;
    int16_t buffer_width = 0; // the capacity of each row buffer, pixels
    int16_t ranks = 0;
    int16_t counts[3] = {1, 1, 1}; // A, B, C
    int16_t columns = 0, rows = 0;
    // The hose's item row, target row and saved-row buffers.
    std::vector<uint32_t> item_row, target_row, saved_row;
    int16_t counters[3] = {}; // the sequence counter of each rank, 0 to its count - 1
    uint8_t use_brush_grid = 0;
};
extern HoseNozzle hose_nozzle;

// True when the image hose has a nozzle loaded.
bool nozzle_loaded();
// The current nozzle's cell height and width in pixels; 0 and 0 without one.
void current_nozzle_cell(int16_t* height, int16_t* width);
// Gives the three row buffers room for `width` pixels each; false (buffers
// unchanged) when memory runs out or `width` is not above 0.
bool nozzle_grow_row_buffers(int32_t width);

// The command "Load Nozzle" (182): lets the user open a picture and makes it
// the current hose nozzle; a picture without a valid description is
// described through dialog 160, the description written into its note and
// the picture saved.
void nozzle_define_from_front();
// Opens the named picture (a counted string: a plain file name, no folder
// part) as the current hose nozzle; false on failure (alerts 333 or 334).
bool load_nozzle_file(const uint8_t* counted_name);
// True for a counted file name that names a file inside its folder: not
// empty, no folder separator or NUL, not "." or "..".
bool nozzle_file_name_is_plain(const uint8_t* counted_name);
// Makes an opened picture whose description was just parsed
// (parse_nozzle_description) the current hose nozzle, which then holds it:
// allocates the row buffers, publishes its name in state 239, records
// load_nozzle and resets the counters. False when the buffers cannot be had
// (the picture is released, the nozzle forgotten, an empty name published).
bool nozzle_install(DocumentRecord* picture);
// The product of the counts of the ranks in use.
int64_t nozzle_item_count();
// Releases the current hose nozzle picture (unless it is the nozzle
// library's current nozzle) and frees the three row buffers.
void nozzle_forget_current();
// The command "Make Nozzle From Group" (190) on `group`: the picture of
// nozzle_picture_from_group shown in a window of its own.
void nozzle_make_from_group(FloaterRecord* group);
// A new picture (no window) with one cell for each member of `group`, as
// large as the largest member, in the grid of nozzle_group_grid; the
// members, taken from the end of the list, centred in their cells over
// transparency; its note the one-rank description. Null for a group without
// members, with alert 352 when a member is a group, with alert 353 when the
// picture would pass the size limit.
DocumentRecord* nozzle_picture_from_group(FloaterRecord* group);
// The command's dispatcher entry: the front picture's current layer.
void nozzle_make_from_group_command();
// Binds the dispatcher routines of commands 182 and 190.
void bind_nozzle_commands();

// The grid of a group nozzle of `members` cells: the smallest t >= members
// whose largest divisor c <= isqrt(t) has t / (c x c) < 3; c rows, t / c columns.
void nozzle_group_grid(int32_t members, int32_t* rows, int32_t* columns);

// The values dialog 160 checks on OK; true when they describe the picture.
struct NozzleDialogValues {
    int32_t cell_width = 0, cell_height = 0, ranks = 1;
    int32_t counts[3] = {1, 1, 1};
};
bool nozzle_dialog_values_valid(const NozzleDialogValues& values, int32_t picture_width,
                                int32_t picture_height);
// Runs dialog 160 for a picture of the given size; false on Cancel.
bool nozzle_dialog(int32_t picture_width, int32_t picture_height, NozzleDescription* out);

// Records the load_nozzle token (114) with the current nozzle's file name into
// every recording session, or into `session` (the opening state of one).
void record_load_nozzle();
void put_load_nozzle_token(Session* session);

// ---- NozzleGrid

constexpr int kNozzleGridLevels = 13;

// The reduced levels of every item of a nozzle picture. Level 0 is the
// source itself; levels 1 and up of all items are stacked in one image
// layer: level i of item k at column k x level-i cell width, row the level's
// y offset.
struct NozzleGrid {
    struct LevelSize {
        int32_t width = 0, height = 0; // 16.16
    };

    FloaterRecord* source = nullptr;      // the nozzle picture (not owned)
    FloaterRecord* level_layer = nullptr; // owned; null when only level 0 exists
    int32_t level_y_offset[kNozzleGridLevels] = {};
    int32_t level_cell_width[kNozzleGridLevels] = {};
    int32_t level_cell_height[kNozzleGridLevels] = {};
    LevelSize level_size[kNozzleGridLevels] = {};
    uint32_t* item_origins = nullptr; // owned: per item, h in the high 16 bits, v in the low
    int32_t items_across = 0, items_down = 0;
    int32_t level_count = 0; // 1 to 13 once built
    uint8_t masking = 0;

    NozzleGrid();
    ~NozzleGrid();
    NozzleGrid(const NozzleGrid&) = delete;
    NozzleGrid& operator=(const NozzleGrid&) = delete;

    // Frees the level layer and the origin table; the level count becomes 0.
    void Release();
    // Lays out the levels for `picture` cut into across x down items and
    // makes the (blank) level layer; false when memory runs out or the level
    // layer would be larger than the size limit (the grid is then released).
    bool Build(FloaterRecord* picture, uint8_t masking_on, int32_t across, int32_t down);
    // Builds the reduced levels of every item, or of one item; an item whose
    // cell does not meet `clip` (source coordinates, or null) is skipped.
    void BuildAllItems(const OktRect* clip);
    void BuildItem(const OktRect* clip, int32_t item);
    // Makes level `level` (1 and up) of `item` from level - 1.
    void ReduceLevel(int32_t item, int32_t level);
    // The pixel of `item` at (x, y), 16.16 item coordinates, from the level
    // the 16.16 selector rounds to (clamped to the built levels).
    uint32_t SampleAtScale(int32_t x, int32_t y, int32_t selector, int32_t item) const;
};
