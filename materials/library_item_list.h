// materials/library_item_list.h: the mover's item lists (one 40 x 40 cell
// per item with a 30 x 30 preview), their cells, and the in-use tests.
#pragma once
#include <cstdint>

#include "materials/library_kinds.h"
#include "platform/okt_lists.h"

struct OktPort;
struct OktRect;
struct PortfolioFile;
struct SessionFile;

constexpr int16_t kLibraryItemCell = 40;
constexpr int16_t kLibraryItemPreview = 30;
constexpr int16_t kLibraryListDefinition[2] = {1005, 1006};
constexpr uint8_t kLibraryListOptions = 186;

// The grid of a list of `items` cells in `rect`: columns = width / 40,
// visible rows = height / 40, rows = max(visible, ceil(items / columns)).
struct LibraryListGrid {
    int16_t columns = 0;
    int16_t visible_rows = 0;
    int16_t rows = 0;
};
LibraryListGrid library_list_grid(const OktRect& rect, int32_t items);

// Each disposes `old_list` first; a side other than 1 or 2 builds nothing
// and returns null.
OktList* build_resource_item_list(OktPort* port, OktList* old_list, int16_t resource_file,
                                  const OktRect& rect, int16_t side, uint32_t item_type);
OktList* build_block_item_list(OktPort* port, OktList* old_list, PortfolioFile* file, const OktRect& rect,
                               int16_t side);
OktList* build_session_item_list(OktPort* port, OktList* old_list, SessionFile* file, const OktRect& rect,
                                 int16_t side);

// Draws one cell (name counted by `name_length`).
void draw_library_item_cell(OktPort* port, uint32_t item_type, int16_t resource_file, LibraryKind kind,
                            bool stored_in_file, PortfolioFile* block_file, SessionFile* session_file,
                            const uint8_t* name, int16_t name_length, const OktRect& cell, bool selected,
                            bool hide_name);
// Releases both sides' list definitions (the mover closing).
void release_library_list_definitions();
// The cell procedure each side's list definition is bound to; the mover
// sets them before it builds a side.
void set_library_cell_proc(int16_t side, OktListDefProc proc);

// True when `file` is the open portfolio, pattern or nozzle library, or
// both mover sides hold it (and it is not null).
bool is_library_file_in_use(const PortfolioFile* file);
// True when `reference` is an open resource library or the preferences file.
bool is_library_resource_file_in_use(int16_t reference);
