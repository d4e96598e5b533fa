// layers/mask_generation.h: commands that compute or reshape a mask or the
// selection as a whole. Auto Mask and Auto Select generate mask values from a
// source (paper grain, luminance, the clone source, the current colour);
// Feather Mask and Feather Select soften a mask's or the selection's edges;
// Super Soften box-blurs the colours of the operation area, optionally
// wrapping across the picture's edges; Clear Mask and Invert Mask reset or
// invert the current channel; Shift Pattern rotates the whole picture with
// wrap-around. Each records its script token. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// ---- Tokens, dialogs and strings -------------------------------------------------

constexpr int16_t kTokenGenerateMask = 104;  // aux 1 mask, 0 selection; length 12
constexpr int16_t kTokenFeather = 112;       // aux 1 mask, 0 selection; length 12
constexpr int16_t kTokenSuperSoften = 127;   // length 14
constexpr int16_t kTokenClearTheMask = 142;  // length 8
constexpr int16_t kTokenInvertTheMask = 143; // length 8
constexpr int16_t kTokenShiftPattern = 144;  // length 12
constexpr int16_t kMaskGenerationTokenFlags = 2;

constexpr int16_t kDialogAutoMask = 118;
constexpr int16_t kDialogFeatherRadius = 191;
constexpr int16_t kDialogSuperSoften = 192;
constexpr int16_t kMenuAutoMaskSources = 127;
constexpr int16_t kAlertNewMaskUndo = 249;
constexpr int16_t kAlertFeatherTooLarge = 403;

// ---- Globals: what the dialogs and the scripts set ---------------------------------

// 1 paper, 2 difference from the clone source, 3 the clone source's
// selection, 4 image luminance, 5 the clone source's luminance, 6 distance
// from the current colour.
extern int16_t auto_mask_source;     // 4
extern uint8_t auto_mask_inverted;   // 0: generated values are 255 - v when set
extern OktFixed feather_radius;      // 16.16, 3.0
extern OktFixed super_soften_radius; // 16.16, 3.0
extern uint8_t super_soften_wraps;   // 0: Super Soften reads across the edges when set

constexpr int16_t kAutoMaskSourcePaper = 1;
constexpr int16_t kAutoMaskSourceCloneDifference = 2;
constexpr int16_t kAutoMaskSourceCloneSelection = 3;
constexpr int16_t kAutoMaskSourceLuminance = 4;
constexpr int16_t kAutoMaskSourceCloneLuminance = 5;
constexpr int16_t kAutoMaskSourceColorDistance = 6;

// ---- Auto Mask and Auto Select ---------------------------------------------------

// "Auto Mask": generates the current mask channel (a new document mask when
// the composite is current) over the operation area; non_interactive skips
// dialog 118.
void auto_mask_command(uint8_t non_interactive);
// "Auto Select": generates the selection of the current floater or canvas.
void auto_select_command(uint8_t non_interactive);
// Dialog 118 (titled with string 62 for a mask, 63 for the selection): the
// source and the inversion; false on Cancel, with both globals restored.
bool ask_auto_mask_source(bool selection);
// The source after the corrections for a missing clone source (2, 3, 5 -> 4).
int16_t corrected_auto_mask_source(int16_t source);
// The generation loop shared by both commands, over `rect` in the target's
// coordinates: select 1 writes the selection mask bytes, 0 the current mask
// channel. False when refused (a source outside 1..6), memory is short or
// the user cancelled (the undo step is then performed).
bool generate_mask_rows(FloaterRecord* target, const OktRect& rect, uint8_t select);
// The source values of `count` pixels of a row: `colors` the target's
// pixels, `paper` the paper grain row (source 1), `current` the current
// colour (source 6, as 0x00RRGGBB). Values already inverted when `inverted`.
void auto_mask_values(int16_t source, const uint32_t* colors, const uint8_t* paper, uint32_t current,
                      uint8_t inverted, uint8_t* values, int32_t count);
// The same values put into the top byte of each of the pixels they come from.
void auto_mask_values_into_top(int16_t source, uint32_t* pixels, const uint8_t* paper, uint32_t current,
                               uint8_t inverted, int32_t count);

// ---- Feathering -----------------------------------------------------------------

// "Feather Mask" (selection 0) and "Feather Select" (selection 1).
void feather_current_channel(uint8_t non_interactive, uint8_t selection);
// Feathers `node`'s channel: the selection when asked, and the current
// mask channel whatever the flag.
void feather_channel(ChannelNode* node, uint8_t non_interactive, uint8_t selection);
// Dialog 191 (string 67 selection, 66 mask): the radius, 0..50 pixels; false
// on Cancel.
bool ask_feather_radius(OktFixed* radius, uint8_t selection);

// ---- Super Soften and the box filter --------------------------------------------

// "Super Soften" over the operation area of the current floater or canvas.
void super_soften(uint8_t non_interactive);
// Dialog 192: the radius (0..10000) and the wrap check box; false on Cancel.
bool ask_super_soften(OktFixed* radius, uint8_t* wraps);

// The box passes of a radius: r the whole radius limited to a third of the
// area's height and width; below 3 one pass of half-width r, else two of
// trunc(0.71 r).
struct BoxPasses {
    int32_t radius = 0;     // r after limiting
    int32_t count = 0;      // passes: 1 or 2
    int32_t half_width = 0; // a: box width 2a + 1
};
BoxPasses box_passes_for(OktFixed radius, int32_t area_height, int32_t area_width);

// A separable box blur of the colour bytes of `rect` of `target`; the top
// byte (transparency or mask) of each pixel stays. Returns the rectangle
// written (the grown area clipped to the picture), empty when nothing was
// done (memory short: alert 11; cancelled: user_cancelled set).
OktRect box_soften_area(const OktRect& rect, OktFixed radius, uint8_t wraps, FloaterRecord* target);

// The division table of a box width: entry s is s / width for s in
// 0..255 * width (width copies of each value 0 to 254, then 255). Built once
// per width and kept until another width is asked for; width at least 1.
const uint8_t* box_division_table(int32_t width);

// The widest band of lines box_filter_lines takes at once.
constexpr int32_t kBoxBandLines = 64;
// One box pass along a line of `n` pixels: out starts as a copy of in; for
// each of the three colour bytes a running sum over a window of `width`
// values centred on a position gives out = sum / width, only where the whole
// window lies inside the line. in and out must not overlap.
void box_filter_run(const uint32_t* in, uint32_t* out, int32_t n, int32_t width);
// The same pass over `lines` (1..kBoxBandLines) lines side by side: element
// j of line l is at [j * lines + l], so a band of columns read row by row
// is filtered down its columns at once.
void box_filter_lines(const uint32_t* in, uint32_t* out, int32_t n, int32_t lines, int32_t width);

// Reads `n` pixels of line `index` of `target` from position `start`: a
// row (column 0) or `lines` adjacent columns from `index` on (column 1),
// position-major as box_filter_lines takes them. A line outside the picture
// is clamped to the nearest; positions beyond the edges are taken from the
// opposite side (wraps) or from the nearest edge pixel. False when a tile
// cannot be had.
bool read_padded_row(FloaterRecord* target, int32_t index, int32_t start, int32_t n, uint8_t column,
                     int32_t lines, uint8_t wraps, uint32_t* out);
// Writes `n` pixels of a row, or of `lines` adjacent columns, back, clipped
// to the picture, through the layer writers: each pixel keeps its top byte
// and the selection is honoured.
bool write_clipped_row(FloaterRecord* target, int32_t index, int32_t start, int32_t n, uint8_t column,
                       int32_t lines, uint32_t* in);

// ---- Clear and invert ------------------------------------------------------------

// "Clear Mask": clear_channel of the current node.
void clear_current_mask();
// A mask becomes 255 everywhere; the composite drops the selection.
void clear_channel(ChannelNode* node);
// "Invert Mask": invert_channel of the current node.
void invert_current_mask();
// Inverts the channel's values over the operation area.
void invert_channel(ChannelNode* node);

// ---- Shift Pattern ---------------------------------------------------------------

// The drag of the shift-pattern tool in a document window.
void pattern_offset_drag(OktEventRecord* event);
// Rotates the whole of `plane` (0 colour, 4 impasto depth) so content moves
// by (dx, dy) with wrap-around, honouring the brick edge modes. False when
// memory is short (alert 11) or the plane is missing.
bool shift_plane_wrapped(DocumentRecord* document, int16_t plane, int32_t dx, int32_t dy);

// ---- Recorders and script commands -----------------------------------------------

void record_generate_mask(uint8_t mask, int16_t source, uint8_t inverted);
void record_feather(uint8_t selection);
void record_super_soften();
void record_shift_pattern(int16_t dx, int16_t dy);

uint8_t script_cmd_generate_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag);
uint8_t script_cmd_feather(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag);
uint8_t script_cmd_super_soften(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t flag);
uint8_t script_cmd_clear_the_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_invert_the_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);
uint8_t script_cmd_shift_pattern(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag);

// Binds the commands' routines (auto_mask_command, auto_select_command,
// feather_current_channel, super_soften, clear_current_mask,
// invert_current_mask); a start-up step.
void bind_mask_generation_commands();
