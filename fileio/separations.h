// fileio/separations.h: the separations colour model, between the program's
// RGB pixels and printer inks.
//
// The model is data-driven: a separation-settings resource 'QWEP' in the
// separation tables file (separations_res_file, shell/app_startup.h) names a
// printer-model resource 'QWMX'; from the two the model builds a grid for RGB
// to CMYK lookup (trilinear, integer, 15-bit fractions), per-ink curves and
// limits, the colours of the ink overprints for CMYK to RGB, and an output
// gamma table. Both resources are big-endian: 16-bit integers and 12-byte
// extended reals (toolkit/extended80.h), read field by field.
//
// The model is program-wide: it is either released (nothing held) or ready
// (both resources held and every table built); the conversions do nothing and
// answer false while it is released. When a colour-management plug-in is
// chosen for the conversion at hand (active_color_conversion_plugin), the
// conversions are handed to it instead. User-interface thread only.
#pragma once
#include <cstdint>

// Resource types of the separation settings and of the printer model.
constexpr uint32_t kSeparationSettingsType = 0x51574550; // 'QWEP'
constexpr uint32_t kPrinterModelType = 0x51574D58;       // 'QWMX'

// 'QWEP' layout (big-endian).
constexpr uint16_t kQwepFourInks = 0x0008;    // else cyan, magenta, yellow only
constexpr uint16_t kQwepCurvePerInk = 0x0010; // else one curve for every ink
constexpr int32_t kQwepInkLimitsOffset = 104; // 8 x 16-bit percent: C min, max, M, Y, K
constexpr int32_t kQwepModelNameOffset = 350; // C string: the 'QWMX' to use
constexpr int32_t kQwepModelNameMax = 256;    // the name's room, terminator included
constexpr int32_t kQwepCurveOffset = 1174;    // four separation curves of 294 bytes
constexpr int32_t kQwepCurveSize = 294;
constexpr int32_t kQwepOutputCurveOffset = 2350; // four output curves of 256 x 16 bits
constexpr int32_t kQwepOutputCurveSize = 512;
constexpr int32_t kQwepSize = 4398; // the fields read end here

// A separation curve block: count (16-bit, at most 21), x0, a value not
// used, the step (extended each), 4 bytes not used, 21 control values.
constexpr int32_t kSeparationCurveMaxCount = 21;
constexpr int32_t kSeparationCurveValuesOffset = 42;

// 'QWMX' layout (big-endian).
constexpr uint16_t kQwmxKeepPaper = 0x0002;   // keep the measured paper colour (else RGB white)
constexpr uint16_t kQwmxNormalised = 0x0004;  // normalised conversion of the ink colours
constexpr uint16_t kQwmxOutputGamma = 0x0010; // output gamma from offset 932 (else linear)
constexpr int32_t kQwmxGridSizeOffset = 2;    // d, nodes along each RGB axis
constexpr int32_t kQwmxInkColorsOffset = 204; // 16 x (Y, x, y), by overprint index
constexpr int32_t kQwmxRgbSpaceOffset = 780;  // red, green, blue primaries, white: Y, x, y
constexpr int32_t kQwmxGammaOffset = 932;
constexpr int32_t kQwmxGridOffset = 1436; // d^3 nodes of C, M, Y, K (16-bit, 0..4096)
constexpr int32_t kQwmxNodeSize = 8;
constexpr int32_t kQwmxMinGridSize = 2;

// Alerts (message indexes of string list 1).
constexpr int16_t kAlertNoSeparationSettings = 158; // the 'QWEP' named is missing
constexpr int16_t kAlertNoPrinterModel = 157;       // the 'QWMX' it names is missing
// The settings name of string list 1 that printable colours use.
constexpr int16_t kSeparationsNameList = 1;
constexpr int16_t kSeparationsNameItem = 190;

// A separation curve read from its 294-byte block.
struct SeparationCurve {
    int16_t count = 0; // control values, 1..21
    double x0 = 0;     // position of the first control value
    double step = 0;   // between control positions
    double values[kSeparationCurveMaxCount] = {};
};

// The tables built from the two resources (one set for the program).
struct SeparationTables {
    int16_t inks = 4;           // 3 or 4
    bool curve_per_ink = false; // one separation and output curve per ink
    int32_t grid_size = 0;      // d
    // Axis tables by channel byte: grid offsets of red, green and blue (in
    // grid entries, 4 a node), and the 15-bit fraction within the cell.
    int32_t red_offset[256] = {};
    int32_t green_offset[256] = {};
    int32_t blue_offset[256] = {};
    int32_t fraction[256] = {};
    int32_t red_stride = 0, green_stride = 0, blue_stride = 0;
    // Overprint colours by index (bit 0 cyan, 1 magenta, 2 yellow, 3 black),
    // red, green, blue on a scale of 4096 (held within -16384..16384), and a
    // fourth lane of 0; the first 2^inks are used.
    int32_t overprint[16][4] = {};
    // The same by channel, in the order the CMYK-to-RGB conversion takes the
    // overprints four at a time: 0, 2, 4, 6, then 1, 3, 5, 7, then 8 .. 14 and
    // 9 .. 15 (0 past the first 2^inks).
    int32_t overprint_lanes[3][16] = {};
    uint8_t output[1025] = {};                     // the output gamma table
    uint16_t output_curve[4][256] = {};            // 0..0x7FFF
    int32_t limit_low[4] = {}, limit_high[4] = {}; // ink limits on a scale of 4096
    // The private 'QWMX' copy's grid, changed in place by the build into the
    // ink values through the separation curves, in host order: node (r, g, b)
    // at ((r x d + g) x d + b) x 4: cyan, magenta, yellow, black (0..4096).
    const int16_t* grid = nullptr;
};

// The colour-management plug-in chosen for the conversion at hand (a plug-in
// item, plugins/), or null: the conversions use the tables.
extern void* active_color_conversion_plugin;

// Loads both resources of the settings `name` (a counted string) from the
// separation tables file and builds every table; alert 158 or 157 when a
// resource is missing. False also when a resource is damaged (the model is
// then left released, never ready without its tables).
bool load_separation_tables(const uint8_t* name);
// The same from the resource file `res_file`.
bool load_separation_tables_from(int16_t res_file, const uint8_t* name);
// Builds the tables from a 'QWEP' and a private 'QWMX' copy (whose grid is
// changed in place); false when the resources are too short or their grid
// size or curve counts are out of range.
bool build_separation_tables(const uint8_t* settings, int32_t settings_size, uint8_t* model,
                             int32_t model_size, SeparationTables* tables);
// True when both resources are held and the tables built.
bool separation_tables_ready();
// True at once (*loaded_here false) when ready, else loads `name` (*loaded_here
// true on success).
bool ensure_separation_tables(const uint8_t* name, bool* loaded_here);
// Releases when `loaded_here` is set.
void release_separation_tables_if(bool loaded_here);
// Releases both resources and frees the tables.
void release_separation_tables();
void free_separation_table_data();
// The tables of the ready model (null when released).
const SeparationTables* separation_tables();

// Each destination word is cyan << 24 | magenta << 16 | yellow << 8 | black
// (black 0 with three inks), from the low 24 bits of each source pixel.
// `source` and `destination` may be the same row. False when the model is
// not ready, and while a plug-in is chosen: the row goes to it, but the
// plug-in host gives no result back yet, so nothing counts as converted.
bool rgb_to_cmyk_pixels(const uint32_t* source, uint32_t* destination, int32_t count);
// One ink byte a pixel of plate 0 cyan, 1 magenta, 2 yellow or 3 black.
bool internal_to_separations(const uint32_t* source, uint8_t* destination, int32_t count, int16_t plate);
// CMYK words back to pixels 0x00RRGGBB. `source` and `destination` may be the
// same row.
bool cmyk_to_rgb_pixels(const uint32_t* source, uint32_t* destination, int32_t count);
// RGB to CMYK and back, which brings the colour into the printable range;
// the top byte is kept. The colour unchanged while the model is not ready.
uint32_t make_color_printable(uint32_t color);
// Hands the row to the chosen plug-in's "RGB to Hexachrome pixel conversion":
// 0 when none is chosen (the caller uses the tables); -1, nothing converted,
// with one, as the plug-in host gives no result back yet.
int32_t convert_row_for_eps_plate(const uint32_t* source, void* destination, int32_t count);

// The pieces of the build, for the tests.
// Reads a 294-byte curve block; false when its count is not 1..21 or its
// step is 0.
bool read_separation_curve(const uint8_t* block, SeparationCurve* curve);
// The uniform cubic B-spline through the control values at position x.
double separation_curve_value(const SeparationCurve& curve, double x);
// Ink limits from eight percentages (C min, max, M, Y, K): any pair out of
// order or outside 0..100 makes them all 0..100.
void separation_ink_limits(const int16_t percent[8], int32_t low[4], int32_t high[4]);
// The output table: linear (128 + 255 i) / 1024, or 255 (i / 1024)^(1/gamma).
void separation_output_table(bool use_gamma, double gamma, uint8_t table[1025]);
