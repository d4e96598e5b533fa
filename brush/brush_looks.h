// brush/brush_looks.h: brush looks, named snapshots of the whole brush state
// kept with a small preview picture in a look library.
//
// A look library is a resource file (the preferences file until the user
// opens another, file type 'QWBL'). Each look is a 'PICT' preview and a
// recorded session in 'BLKS'/'BLKC' chunks, both under the look's name; the
// session is recorded and played by the script engine (script/brush_look.h).
// The look selector (a drop-down of the looks' previews) plays the chosen
// look back into the brush. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/drop_down_list.h"
#include "platform/okt_pictures.h"
#include "platform/okt_types.h"
#include "raster/pixmap.h"

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
}
struct FloaterRecord;
struct OktFileSpec;

// ---- The open look library

// The library's resource file: the same value the sessions read looks from
// (session_library_files().brush_look_library); -1 when none is open.
int16_t get_look_library_file();
// The library file's counted name (empty while the preferences file is the
// library), its volume and its folder id (0 and 0 for the preferences file).
const uint8_t* get_look_library_name();
int16_t get_look_library_volume();
int32_t get_look_library_folder();

// Start-up: the preferences file becomes the look library, with an empty
// name, volume 0 and folder 0. Always true.
bool open_brush_look_library_from_prefs();
// Opens the counted file name in (volume, folder) read-write, else
// read-only, and makes it the look library; the previous library is closed
// unless it is the preferences file or the same file. False, with message
// 117 and the previous library kept, when it opens neither way.
bool open_look_library(int16_t volume, int32_t folder, const uint8_t* name);
// What follows the choice of a library file (also when a file of the look
// library type is opened from outside): opens it with the application's
// resource file current; when that fails the preferences file (with an
// empty name) or the previous library is the library again. Then refreshes
// the selector.
void open_chosen_look_library(const OktFileSpec& file);
// "Open Brush Looks Library" (command 225): asks for a library and opens it
// as above.
void open_look_library_cmd();
// Makes the library of that counted file name the look library unless it
// is already: the empty name is the preferences file, any other a file of
// the look library type found by that name in the program's folder tree.
// The selector's cells follow. False when no such file opens.
bool ensure_look_library(const uint8_t* library);
// "New Look" (command 220): records the brush state as a new look with a
// preview of the selected part of the front picture. Message 622 without a
// selection.
void capture_brush_look_cmd();
// The commands above and "select_brush_look" (327), bound to the dispatcher.
void bind_brush_look_commands();

// ---- Previews

// The capture samples 64 rows of 65 pixels spread evenly over the area.
constexpr int16_t kLookCaptureRows = 64;
constexpr int16_t kLookCaptureColumns = 65;
// The side of a look's cell picture.
constexpr int16_t kLookCellSide = 30;

// Fills `pixels` (64 x 65, row by row) with the footprint samples of the
// picture's colour plane over `area` (top, left, bottom, right in picture
// pixels): row i at top + 0.5 + i x H / 64, column j at left + 0.5 + j x W /
// 65, in 16.16, the footprint the row step / 3.
void sample_look_capture(FloaterRecord* picture, const OktRect& area, uint32_t* pixels);
// The capture of the front document's operation area as a picture of 64
// rows and 65 columns; null when there is no front document or memory runs
// out. The caller owns it (OktKillPicture).
OktPicHandle make_look_capture_picture();
// Adds the capture picture to the look library as the 'PICT' named `name`
// (counted), replacing any of that name, and refreshes the selector.
// Nothing is added when the capture produced no picture.
void add_look_picture(const uint8_t* name);
// The picture drawn at its frame's size and resampled to 30 x 30; null for
// a damaged picture (a frame that is empty, inverted or larger than 1024 on
// a side) or when memory runs out. The caller owns the map.
PixelMapHandle make_look_preview_picture(OktPicHandle picture);

// ---- Choosing a look

// Plays the look of selector cell `index` (its session, when the library
// holds one) and finishes with the brush-look state reload.
void select_brush_look(int16_t index);
// Selects the cell of that counted name and plays it; an empty name, or one
// no cell has, does nothing.
void select_look_by_name(const uint8_t* name);

// The drop-down of the looks in the open library, one cell per 'PICT'.
class CLookSelector : public CDropDownListControl {
  public:
    // A cell with the look's preview, name and 'PICT' id.
    class CLookCellInfo : public CellInfo {
      public:
        CLookCellInfo(PixelMapHandle picture, const uint8_t* name, int16_t pict_id);
        int16_t pict_id = 0;
    };

    CLookSelector();
    // Plays the current cell's look and redraws the objects of state 125.
    void SyncSelection() override;
    // Rebuilds the cells from the library's pictures.
    void UpdateCells() override;
    // A "Set Brush Look" command for a valid cell, else none.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;

    // The 'PICT' id of cell `index`; 0 out of range.
    int16_t CellPictId(int16_t index) const;
};

// The one look selector, made and filled on first use; null when it cannot
// be made.
CLookSelector* look_selector();
// At quit.
void delete_look_selector();
// Rebuilds the cells, keeps the current look's cell current and plays it
// again.
void refresh_look_selector();
// The 'PICT' id of the selector's cell `index`; 0 for a null selector or an
// index out of range.
int16_t look_cell_resource_id(const CLookSelector* selector, int16_t index);
// Makes the first cell with that 'PICT' id current; unchanged when none has it.
void select_look_cell_by_id(int16_t id);
