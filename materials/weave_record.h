// materials/weave_record.h: the weave, its stored 'WEAV' form, the drawdown
// and the renderer that turns a rectangle of woven cloth into pixels.
//
// Warp threads run down the columns, weft threads across the rows; at each
// crossing the drawdown says which one lies on top. There is one current
// weave; fills and plug-ins read it only through the row access below.
// 'WEAV' data come from library files and collaborators and are untrusted:
// every reader bounds what it takes by the bytes it was given.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/okt_types.h"
#include "raster/pixmap.h"

constexpr int16_t kWeaveFlat = 1;   // fibre type: whole cells of one colour
constexpr int16_t kWeaveShaded = 2; // fibre type: threads with shadows and gaps

constexpr size_t kWeaveResourceSize = 6420; // the 'WEAV' resource, big-endian
constexpr size_t kWeaveTextSlot = 1024;     // each pattern text's slot, with its 0
constexpr int kWeaveTieupSide = 32;         // the tie-up is 32 treadles by 32 shafts
constexpr int kWeaveEditedSide = 8;         // of which the editor shows 8 by 8
constexpr int kWeaveMaxThreads = 32;        // shafts and treadles lie in 1..32
constexpr size_t kWeaveAlphabetSize = 256;  // the colour alphabet, with its 0
constexpr int kWeaveColorCount = 256;       // the colour table

// The alphabet of the warp and weft pattern texts: symbol 1 is shaft or
// treadle 1.
constexpr const char* kWeaveThreadAlphabet = ".1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kWeaveDefaultColorAlphabet = ".KWROYLGCBPM";
constexpr const char* kWeaveDefaultThreadPattern = "1-8 -> 400";
constexpr const char* kWeaveDefaultWarpColorPattern = "K -> 400";
constexpr const char* kWeaveDefaultWeftColorPattern = "W -> 400";
constexpr uint32_t kWeaveDefaultBackground = 0x80808080;

// One direction of the cloth: its two pattern texts and what they compile to.
struct WeaveThreads {
    std::string pattern;       // thread pattern text (at most 1,023 characters)
    std::string color_pattern; // colour pattern text (at most 1,023 characters)
    // The compiled thread pattern, one byte per thread: alphabet position
    // minus 1 (255 for "." or a character outside the alphabet).
    std::unique_ptr<uint8_t[]> sequence;
    int16_t count = 0;  // threads the drawdown covers: starts at the length, grows with rendering
    int16_t length = 0; // symbols in `sequence`; 0 when the text does not evaluate
    // The compiled colour pattern: colour table entries.
    std::unique_ptr<uint8_t[]> color_sequence;
    int16_t color_length = 0;
    std::unique_ptr<uint32_t[]> colors; // color_length pixels, from the colour table
};

struct WeaveRecord {
    uint8_t modified = 0;  // set by every change, cleared when read from a library
    uint8_t name[64] = {}; // counted string, at most 63 characters
    int16_t fiber_type = kWeaveFlat;
    int16_t kept_value = 3;  // stored and read back, interpreted by nothing
    int16_t warp_width = 2;  // I: pixels
    int16_t warp_gap = 1;    // H: the column pitch is I + H
    int16_t weft_height = 2; // K
    int16_t weft_gap = 1;    // J: the row pitch is K + J
    // The drawdown: drawdown_rows rows of words_per_row 32-bit words, one bit
    // per warp thread, the most significant bit of each byte first; a set bit
    // puts the warp on top. Null until built, and after end_weave_rows.
    int16_t drawdown_rows = 0;
    int16_t drawdown_columns = 0;
    std::unique_ptr<uint32_t[]> drawdown;
    int16_t words_per_row = 0;
    WeaveThreads warp;
    WeaveThreads weft;
    int16_t shafts = 8;
    int16_t treadles = 8;
    uint8_t tieup[kWeaveTieupSide][kWeaveTieupSide] = {}; // [treadle][shaft], 1 raises the shaft
    uint32_t background = kWeaveDefaultBackground;
    char color_alphabet[kWeaveAlphabetSize] = {}; // a C string
    uint32_t color_table[kWeaveColorCount] = {};  // entry p - 1 for the symbol at position p
};

// ---- Records

// The default weave: flat, 2 + 1 in both directions, 8 shafts and treadles
// in a twill, warp and weft "1-8 -> 400", black warp, white weft, compiled
// and with its drawdown built. Null when memory is short. The caller owns
// it and frees it with free_weave.
WeaveRecord* new_weave();
// Frees every block of the record, then the record; null does nothing.
void free_weave(WeaveRecord* weave);

// The current weave, or null. set_current_weave takes ownership of `weave`
// (which may be null) and frees the one it replaces; callers read the new
// weave first so that a failed read keeps the current one.
WeaveRecord* current_weave();
void set_current_weave(WeaveRecord* weave);

// ---- The stored form

// A new record from the 6,420 bytes of a 'WEAV' resource in file order,
// compiled, with the modified flag clear and the given name (a counted
// string, cut to 63 characters; null leaves it empty). Null when the block is
// short, when shafts or treadles lie outside 1..32, when a pitch I + H or
// K + J is below 1, or when memory is short. Texts end at their 0 inside
// their slots (at 1,023 characters at most), the alphabet inside its 256.
WeaveRecord* weave_from_resource(std::span<const uint8_t> data, const uint8_t* name);
// Writes the record in the 'WEAV' layout, big-endian, into exactly 6,420
// bytes: a text longer than 1,023 characters is cut to its slot.
void weave_to_resource(const WeaveRecord& weave, std::span<uint8_t, kWeaveResourceSize> out);

// Reads the 'WEAV' resource named `name` (a counted string) from the library
// file `library_ref` alone, making it current for the look-up and restoring
// the current resource file afterwards, on every path. Null when the
// resource is missing or damaged or memory is short.
WeaveRecord* read_weave(int16_t library_ref, const uint8_t* name);

// ---- Compilation and the drawdown

// Compiles the four texts (warp and weft with the thread alphabet, the
// colours with the weave's colour alphabet), sets the thread counts to the
// sequence lengths, looks the colours up and rebuilds the drawdown. A text
// that does not evaluate leaves its sequence empty (length 0), which draws
// the background. False when memory is short (the drawdown is then missing).
bool recompile_weave(WeaveRecord& weave);
// Looks the warp and weft colours up again in the colour table (after the
// table changed).
void refresh_weave_colors(WeaveRecord& weave);
// Fills the first `shafts` treadle rows of the tie-up from a bit mask: row i
// raises shaft j when bit j of the mask is set, and the mask is rotated by
// `shift` shafts (wrapping within the shafts) from one row to the next.
void tieup_from_mask(WeaveRecord& weave, uint32_t mask, int16_t shift);
// Builds the drawdown for (weft count, warp count) threads, reallocating it
// when that size changed. False, leaving no drawdown, when memory is short.
bool build_drawdown(WeaveRecord& weave);

// ---- Rendering

// Renders the pattern-space rectangle `area` of the weave: pattern pixel
// (x, y) goes to output row placement.top + y - area.top and column
// placement.left + x - area.left, `stride` pixels a row. Thread counts and
// the drawdown grow to cover the area first; when memory is short nothing is
// drawn. A fibre type other than flat or shaded draws nothing.
void render_weave(WeaveRecord& weave, const OktRect& area, uint32_t* out, int32_t stride,
                  const OktRect& placement);
// Red, green and blue each become two thirds of themselves (truncated); the
// top byte becomes 0.
uint32_t shade_two_thirds(uint32_t pixel);

// ---- Row access, one client at a time (fills, plug-ins)

// Keeps the rectangle as the weave's origin and size and builds the current
// weave's drawdown for it; false without a current weave or memory for it.
bool begin_weave_rows(const OktRect& area);
// `count` pixels of row `row` from column `x` (both in the rectangle's
// coordinates) into `buffer`; nothing for a row outside the rectangle.
void get_weave_row(int16_t row, int16_t x, int16_t count, uint32_t* buffer);
// Frees the drawdown; the next rendering rebuilds it.
void end_weave_rows();

// ---- Previews and icons

// Renders the current weave over `rect` of the map (area and placement both
// the rectangle); nothing without a current weave or for a rectangle that
// leaves the map.
void render_weave_into_pixmap(PixelMapHandle map, const OktRect& rect);
// The weave preview's drawing: operation 2 fills the map with the current
// weave from the pattern origin, or with 0xFFFFFFFF without one.
void draw_weave_preview(PixelMapHandle picture, const OktRect& rect, int16_t operation);
