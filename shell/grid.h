// shell/grid.h: the grid over every document view (plain or perspective),
// snapping to it, the grid options dialog, the Grid Paper effect with its
// script command `grid_paper`, and the perspective grid's presets kept in the
// preferences file.
//
// The settings are program-wide, not per document. Everything here runs on
// the user-interface thread; the settings are plain globals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/okt_types.h"

struct FixedPoint;
struct Session;
struct ScriptToken;
struct ScriptContext;
class palette_obj;
enum ScriptOp : int16_t;

// ---- Settings -------------------------------------------------------------------

// Grid kinds; any other kind draws no lines.
enum : int16_t {
    kGridLines = 1,      // lines both ways
    kGridVertical = 2,   // vertical lines only
    kGridHorizontal = 3, // horizontal lines only
    kGridDots = 4,       // dots at the crossings
};

struct GridSettings {
    float offset_x = 0.0f; // position of line 0, picture pixels
    float offset_y = 0.0f;
    float spacing_x = 12.0f;          // distance between vertical lines; 0 draws and snaps nothing that way
    float spacing_y = 12.0f;          // distance between horizontal lines
    float thickness = 1.0f;           // line thickness, picture pixels
    uint32_t line_color = 0x008080FF; // 0x00RRGGBB
    uint32_t background_color = 0x00FFFFFF; // 0x00RRGGBB, Grid Paper only
    int16_t kind = kGridLines;
    int16_t units_x = 1; // unit kinds of the dialog's fields (1 pixels ... 7 percent)
    int16_t units_y = 1;
    int16_t units_thickness = 1;
    uint8_t transparent = 0; // Grid Paper: 1 = the background is not filled
};

// The overlay and snapping (its offsets stay 0).
extern GridSettings screen_grid_settings;
// The Grid Paper effect (its offsets change only when a recorded command plays).
extern GridSettings grid_paper_settings;

// The overlay's program-wide state. Three visible states: hidden, plain grid,
// perspective grid (grid_shown and grid_perspective_mode both set).
extern uint8_t grid_shown;
extern uint8_t grid_perspective_mode;
extern uint8_t grid_snap; // snaps only while the grid is shown

struct PerspectiveGrid {
    OktPoint point_a{100, 400}; // (v, h), picture pixels
    OktPoint point_b{400, 100};
    uint8_t show_horizontal = 1;            // state 354 "Show horizontal grid"
    uint8_t show_vertical = 1;              // state 353 "Show vertical grid"
    int16_t spacing = 100;                  // state 387 "Perspective Grid Spacing"
    uint32_t horizontal_color = 0x008080FF; // state 389 "Grid Horizontal Color"
    uint32_t vertical_color = 0x008000FF;   // state 388 "Grid Vertical Color"
    uint8_t reset_pending = 1; // the view places the points from the picture size at its next draw
};
extern PerspectiveGrid perspective_grid;

// State variables of the perspective grid's palette objects.
constexpr int16_t kStateShowVerticalGrid = 353;
constexpr int16_t kStateShowHorizontalGrid = 354;
constexpr int16_t kStatePerspectiveSpacing = 387;
constexpr int16_t kStateGridVerticalColor = 388;
constexpr int16_t kStateGridHorizontalColor = 389;
constexpr int16_t kStateGridPresetsPopup = 390;
constexpr int16_t kStateGridDeletePreset = 394;

// Command items that follow the grid (enable rules 91, 92) and tracing paper (84).
constexpr int16_t kGridShownItem = 91;
constexpr int16_t kGridShownItem2 = 92;
constexpr int16_t kTracingPaperItem = 84;
constexpr int16_t kPerspectiveGridToolNumber = 24;

// Back to the values a new run starts with (settings, state and perspective grid).
void reset_grid_settings();

// ---- Commands ----------------------------------------------------------------------

// Perspective to plain, otherwise plain on and off. Nothing without a front document.
void toggle_grid();
// Plain to perspective, hidden to perspective, perspective to hidden; a shown
// perspective grid makes tool 24 current. Nothing without a front document.
void toggle_perspective_grid();
void toggle_snap_to_grid();
// The perspective grid is the one shown.
bool perspective_grid_on();
// The perspective grid tool (24) shows the perspective grid while it is
// current and hides it when left, and publishes its settings to states 354,
// 353 and 387 (and lists the presets in its panel's pop-up).
void show_perspective_grid();
void hide_perspective_grid();
void publish_perspective_grid_states();

// Moves a 16.16 picture point onto the nearest line of the plain grid (exact
// halves towards zero), along x for kinds 1, 2, 4 and y for kinds 1, 3, 4.
// Nothing unless the grid is shown and snapping is on; a spacing of 0 or a
// non-finite setting leaves that coordinate alone.
void snap_to_grid(FixedPoint* point);

// Dialog 102 on `settings`: true on OK (the record then holds the new values
// with `transparent` cleared); Cancel changes nothing.
bool grid_options_dialog(GridSettings* settings);
constexpr int16_t kGridOptionsDialog = 102;

// The Grid Paper effect on the front document's current layer or canvas,
// with undo (label 74) and progress. From the menu (`from_script` false) the
// dialog runs first; a played command uses grid_paper_settings as it is.
void apply_grid_paper(bool from_script);

// The grid renderer of the effect over a buffer of `rect` (canvas
// coordinates): rows of rect's width, 32-bit 0x00RRGGBB. Unless
// `transparent`, the buffer is first filled with the background. Line k
// covers the w pixels from floor(offset + k x spacing - thickness / 2),
// w = thickness rounded (exact halves down), at least 1. A spacing of 0 or
// below, or a non-finite setting, draws no lines that way.
void render_grid_rect(const GridSettings& settings, uint32_t* buffer, const OktRect& rect);
// One row of grid_paper_settings at canvas row y from column x.
void render_grid_paper_row(int32_t y, int32_t x, int32_t count, uint32_t* buffer);

// ---- Script command `grid_paper` (token 74) --------------------------------------

constexpr int16_t kTokenGridPaper = 74;
constexpr uint16_t kGridPaperTokenFlags = 0x0002;
constexpr int32_t kGridPaperTokenLength = 46;

// Records the token into every open recording.
void record_grid_paper(const GridSettings& settings);
// The handler: register, parse text (two lines), print text, execute, describe.
uint8_t script_cmd_grid_paper(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t flag);

// The token's 38 payload bytes (after the 8-byte header), big-endian.
constexpr size_t kGridPaperPayloadSize = 38;
void grid_paper_to_payload(const GridSettings& settings, uint8_t (&out)[kGridPaperPayloadSize]);
// False for a payload of any other size; non-finite reals are refused.
bool grid_paper_from_payload(std::span<const uint8_t> payload, GridSettings* settings);

// ---- Perspective grid colours, spacing and presets ----------------------------------

// The setters store the colour (0x00RRGGBB) and invalidate the front
// document's image rectangle.
void set_grid_vertical_color(uint32_t color);
uint32_t get_grid_vertical_color();
void set_grid_horizontal_color(uint32_t color);
uint32_t get_grid_horizontal_color();

// The spacing slider (state 387) works on a 16.16 copy of `spacing`.
void bind_perspective_spacing_slider(palette_obj* object);
void perspective_spacing_changed();
// The 16.16 copy the slider edits.
extern int32_t perspective_spacing_fixed;

// A preset: resource 'PGPS' of the preferences file, 36 bytes, nine 32-bit
// big-endian fields (a h, a v, b h, b v, show horizontal, show vertical,
// spacing, horizontal colour, vertical colour).
constexpr uint32_t kGridPresetType = 0x50475053; // 'PGPS'
constexpr size_t kGridPresetSize = 36;
constexpr int kGridPresetNameMax = 31;
constexpr int16_t kGridPresetNameDialog = 539;
constexpr int16_t kGridPresetReplaceAlert = 538;
constexpr int16_t kGridPresetsMenu = 26;

void perspective_grid_to_preset(const PerspectiveGrid& grid, uint8_t (&out)[kGridPresetSize]);
// The preset's fields into `grid` (16-bit fields truncated, show flags 0/1);
// false, `grid` untouched, unless exactly 36 bytes.
bool perspective_grid_from_preset(std::span<const uint8_t> bytes, PerspectiveGrid* grid);

// `name` is a counted string.
void load_perspective_grid_preset(const uint8_t* name);
void add_perspective_grid_preset();
void delete_perspective_grid_preset();
void rebuild_grid_presets_menu();

// Binds the grid commands, the display flags of the dispatcher and the
// perspective spacing slider at start-up.
void bind_grid_commands();
