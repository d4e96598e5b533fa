// materials/fractal_pattern.h: Make Fractal Pattern, seamless fractal noise by
// spectral synthesis.
//
// A square plane of frequencies gets amplitudes falling off as a power of the
// frequency (shaped by an optional band-pass and a stretch in one direction)
// and random phases from the global generator; a two-dimensional FFT brings it
// back and the magnitudes become grey, grey with direction, or relief colours.
// The result opens as a new picture whose pattern switch is on (kind 1, tile).
// Recorded as "make_fractal_texture" (token 146). User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct Session;

constexpr int16_t kTokenMakeFractalTexture = 146;
// The token with angle and thinness; a token of any other length is the older
// form without them.
constexpr int32_t kFractalTokenLength = 62;

constexpr int16_t kFractalModeGrey = 1;
constexpr int16_t kFractalModeGreyDirection = 2;
constexpr int16_t kFractalModeRelief = 3;

constexpr int16_t kFractalDialogId = 64;
constexpr int16_t kFractalModeMenuId = 12;
constexpr int kFractalPhaseEntries = 4096;

// One complex value of the plane, as the transform works on it.
// Plain data: FractalComplex{} is zero, a default-made array is not cleared.
struct FractalComplex {
    float re;
    float im;
};

// The settings, remembered until the program ends.
struct FractalSettings {
    int16_t edge = 512;              // a power of two
    double power = -1.5;             // the dialog allows -3..1, a script -2..0
    double feature_size = 1.0;       // 0.001..1 (script 0..1)
    double softness = 0.0;           // 0..1
    double angle = 0.0;              // radians, 0..2 pi
    double thinness = 1.0;           // 0.02..1 (script 0..1)
    int16_t mode = kFractalModeGrey; // 1..3
};
FractalSettings& fractal_settings();

// True for 1, 2, 4, ... (a positive power of two).
bool fractal_edge_is_power_of_two(int32_t edge);

// One radix-2 transform of `length` values (a power of two) in place:
// direction 0 uses twiddles cos + i sin, direction 1 cos - i sin; every value
// is finally scaled by 1 / sqrt(length). Reads the kept cosine table, which it
// rebuilds when the length changes. Nothing for a length not a power of two.
void fft_1d(FractalComplex* row, int32_t length, int16_t direction);

// Transforms every row, then every column, of an edge x edge plane in place.
// Unless quiet, a progress report (string 399 for direction 1, 400 for 0).
// False (alert 1 unless quiet) when the column buffer cannot be had, or when
// a cancel sets the feature-failure flag; nothing for an edge not a power of two.
bool fft_2d(FractalComplex* plane, int32_t edge, int16_t direction, bool quiet);

// Fills the document's canvas, or in quiet mode `pixels` (edge x edge 32-bit
// words), with the pattern. False, and nothing made, for an edge that is not
// a power of two, a mode outside 1..3, no memory (alert 11 unless quiet) or a
// cancelled progress.
bool fractal_synthesize(float power, float feature_size, float angle, float thinness, float softness,
                        int16_t edge, DocumentRecord* document, bool quiet, uint32_t* pixels, int16_t mode);

// The new untitled picture of edge x edge filled with the pattern, its window
// opened, pattern switch on with pattern kind 1. Null when nothing was made.
DocumentRecord* new_fractal_picture(int16_t edge, double power, double softness, double feature_size,
                                    double angle, double thinness, int16_t mode);

// Dialog 64 unless `from_script`, then the picture and token 146; command
// "Make Fractal Pattern". False when nothing was made or the dialog cancelled.
bool make_fractal_pattern(bool from_script);

// Token 146 with the current settings into every recording session.
void record_fractal_pattern();

uint8_t script_make_fractal_texture(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t keyword_flag);

// Binds "make_fractal_pattern" to the dispatcher.
void bind_fractal_pattern_commands();
