// color/color_tables.h: the colour correction tables and the engine that maps
// the front picture through them.
//
// Four 256-entry byte tables, one block of 1,024 bytes made at start-up: red,
// green, blue and alpha. The red, green and blue tables map the three colour
// bytes of a pixel word (the blue table also maps a mask channel's values);
// the alpha table maps the top byte when the current layer's transparency is
// the current channel. Beside them the identity flag: set while all four are
// known to be the identity, so that the view and the previews skip them. Any
// code that puts another curve into the tables clears it.
//
// The curves editor (Correct Colors, dialog 307) fills them from its four
// curves and previews through the view; Brightness/Contrast fills them with
// its own curve. Both apply them with apply_color_tables as one undo step.
// The script command "correct_colors" (token 220) carries the four tables.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr size_t kColorTableEntries = 256;

// The four tables, in this order, with no padding (the token carries them raw).
struct ColorCorrectionTables {
    uint8_t red[kColorTableEntries];   // bits 16..23
    uint8_t green[kColorTableEntries]; // bits 8..15
    uint8_t blue[kColorTableEntries];  // bits 0..7, and a mask channel's values
    uint8_t alpha[kColorTableEntries]; // bits 24..31 on the transparency channel
};
static_assert(sizeof(ColorCorrectionTables) == 1024);

// Script command "correct_colors".
constexpr int16_t kCorrectColorsToken = 220;
constexpr uint16_t kCorrectColorsTokenFlags = 2; // needs a picture
constexpr int32_t kCorrectColorsTokenLength = 1032;
constexpr int16_t kCorrectColorsUndoLabel = 220;
// A table written with this many bytes on a "hex_data" line, 8 lines a table.
constexpr int32_t kCorrectColorsBytesPerLine = 32;

// Resources.
constexpr int16_t kDialogCorrectColors = 307;
constexpr int16_t kMenuCurveModes = 1017;
constexpr int16_t kColorTablesProgressTitle = 10; // string list 1: applying the tables
constexpr int16_t kAutoPointsProgressTitle = 167; // string list 1: counting for Auto
constexpr int16_t kColorTablesNoMemory = 11;      // message of string list 1
constexpr int16_t kColorTablesNotANumber = 12;    // message of string list 1
constexpr int16_t kCurveChannelNameFirst = 473;   // string list 1: red, green, blue, master
constexpr int16_t kCurveInputLabel = 477;         // string list 1
constexpr int16_t kCurveOutputLabel = 478;        // string list 1
constexpr int16_t kCurveWidthLabel = 135;         // string list 2
constexpr int16_t kCurveContrastLabel = 136;      // string list 2
constexpr int16_t kCurveBrightnessLabel = 137;    // string list 2
constexpr int16_t kCorrectColorsBadHex = 22;      // parse error

// The block, or null before alloc_color_tables succeeded.
ColorCorrectionTables* color_correction_tables();
// The identity flag.
bool color_tables_identity();
// Clears the identity flag: the tables now hold another curve.
void clear_color_tables_identity();
// Sets the identity flag by comparing the four tables with the identity.
void update_color_tables_identity();

// Allocates the block (false when memory runs out); the tables start as the
// identity with the flag set. A second call keeps the block.
bool alloc_color_tables();
// The alpha table becomes 0..255, copied into red, green and blue; the flag is set.
void identity_color_tables();

// For `count` pixels: each colour byte of `src` through its table into
// `dst`; dst's top byte is left as it was. src and dst may be the same row.
void apply_color_tables_rgb(const uint32_t* src, uint32_t* dst, int32_t count);
// dst's top byte := alpha table[src's top byte]; dst's colour bytes are left.
void apply_color_table_alpha(const uint32_t* src, uint32_t* dst, int32_t count);
// The simple per-pixel form of apply_color_tables_rgb, the reference of the
// fast one (and of the benchmark's plain lookup loop).
void apply_color_tables_rgb_scalar(const ColorCorrectionTables& tables, const uint32_t* src, uint32_t* dst,
                                   int32_t count);

// Maps the operation area of the front picture through the tables as one
// undo step labelled `label` (220 curves, 67 brightness and contrast). True
// when the tables were applied. False with nothing changed when there is no
// front document, no tables, a group or a refused commit, an empty area, or
// no memory for the rows (message 11); false after a cancel, whose partial
// change is taken back at once, with the abort latch left set for the caller.
bool apply_color_tables(int16_t label);

// The Correct Colors command (its argument is always 0): dialog 307.
void correct_colors(int16_t argument);
// Records token 220 with the current tables into every recording session.
void record_correct_colors();
// The script handler of "correct_colors".
uint8_t correct_colors_command(ScriptOp operation, Session* session, ScriptToken* header,
                               ScriptContext context, int16_t keyword_flag);
// Binds the routine of the command table's "correct_colors".
void bind_correct_colors_commands();
