// color/color_tables_curves.h: the curves of the Correct Colors editor and
// how they become the colour correction tables.
//
// Four curves, channel 0 red, 1 green, 2 blue and 3 master, live while the
// dialog is open. Each holds its curve twice: as 16.16 fractions (values,
// 0x10000 = full level, outside 0..0x10000 after a smooth drag) and as
// output levels 0..255 (levels, what is drawn and composed). The editor has
// four modes: 1 brightness and contrast, 2 smooth drag, 3 freehand, 4 a
// five-point spline. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "color/color_tables.h"

constexpr int16_t kCurveRed = 0;
constexpr int16_t kCurveGreen = 1;
constexpr int16_t kCurveBlue = 2;
constexpr int16_t kCurveMaster = 3;
constexpr int16_t kCurveChannels = 4;

constexpr int16_t kCurveModeBrightnessContrast = 1;
constexpr int16_t kCurveModeSmoothDrag = 2;
constexpr int16_t kCurveModeFreehand = 3;
constexpr int16_t kCurveModePoints = 4;

constexpr int16_t kCurvePoints = 5; // at inputs 0, 64, 128, 192, 255

// One curve, fields in order.
struct CurveChannel {
    int16_t brightness = 50;           // 0..100, 50 neutral (mode 1)
    int16_t contrast = 50;             // 0..100, 50 neutral (mode 1)
    int16_t points[kCurvePoints] = {}; // offsets -100..100 (mode 4; red, green and blue)
    int16_t pad = 0;
    int32_t values[kColorTableEntries] = {}; // 16.16
    int16_t levels[kColorTableEntries] = {}; // 0..255
};

// The editor's settings that last while the program runs.
struct CurveEditorSettings {
    int16_t mode = kCurveModeBrightnessContrast;
    int16_t channel = kCurveMaster;
    int16_t width = 128;              // smooth-drag width, 1..256
    bool show_levels = true;          // off: percent
    uint32_t black_points = 0x000000; // 0x00RRGGBB, one level per channel
    uint32_t white_points = 0xFFFFFF;
    int16_t last_h = -1; // the last freehand point (0xFFFF in both: none)
    int16_t last_v = -1;
};
CurveEditorSettings& curve_editor_settings();

// Brightness 50, contrast 50, points 0, levels[i] = i, values[i] = i/255 in 16.16.
void reset_curve_channel(CurveChannel* channel);
// Tables for inputs first..last: each colour table through its curve, then
// the master; the alpha table the master alone. Null tables: nothing.
void compose_curve_tables(const CurveChannel channels[kCurveChannels], int32_t first, int32_t last);
// Sets the identity flag when every level of every channel is its input,
// else clears it; the result is the flag.
bool check_tables_identity(const CurveChannel channels[kCurveChannels]);
// Mode 1: the channel's curve from its brightness and contrast.
void curve_from_brightness_contrast(CurveChannel* channel);
// Mode 4: the channel's curve as a natural cubic spline through its points.
void curve_from_points(CurveChannel* channel);

// Mode 2: a smooth drag fixed at column x0 with the curve's level l0 and the
// values the channel had at the mouse-down.
struct CurveDrag {
    int32_t x0 = 0;
    int32_t l0 = 0;
    int32_t saved[kColorTableEntries] = {};
};
void curve_drag_begin(const CurveChannel& channel, int32_t x0, CurveDrag* drag);
// Moves the curve so that column x0 reaches `target` with the change fading
// to nothing at distance `width` (1..256).
void curve_smooth_drag(CurveChannel* channel, const CurveDrag& drag, int32_t target, int32_t width);

// Mode 3. Each answers whether a level changed.
bool curve_set_level(CurveChannel* channel, int32_t x, int32_t y);
bool curve_draw_segment(CurveChannel* channel, int32_t xa, int32_t ya, int32_t xb, int32_t yb);

// Histogram points of a picture's colour rows: for each of red, green and
// blue the black and white points, packed 0x00RRGGBB.
struct BlackWhitePoints {
    uint32_t black = 0x000000;
    uint32_t white = 0xFFFFFF;
};
// The points of three 256-bin histograms of `total` pixels: the white point
// the lowest level with fewer than total / 200 pixels above it, the black
// point the highest with fewer below it. False with `points` untouched for
// fewer than 200 pixels, where no level could pass that test.
bool black_white_points_from_histograms(const uint32_t red[256], const uint32_t green[256],
                                        const uint32_t blue[256], uint64_t total, BlackWhitePoints* points);
// Auto: counts the operation area of the front picture into `points`; false
// (nothing changed) without a scope, on fewer than 200 pixels, or with
// message 11 when memory runs out.
bool find_black_white_points(BlackWhitePoints* points);
// The red, green and blue curves drawn from the points (master untouched),
// then the tables composed.
void apply_black_white_points(CurveChannel channels[kCurveChannels], const BlackWhitePoints& points);

// The text form of token 220: the keyword line, then each table as eight
// "  hex_data  " lines of 32 bytes in upper-case digits, each ended by a
// carriage return.
std::string correct_colors_text(const ColorCorrectionTables& tables);
