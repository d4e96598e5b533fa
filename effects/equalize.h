// effects/equalize.h: Equalize, a levels adjustment with automatic end
// points: a histogram of the operation area places a black point and a
// white point at its darkest and lightest 1 %, and every byte goes through
// one table: 0 up to the black point, 255 from the white point, a power
// curve between them whose mid-tone the gamma slider places. Dialog 67 shows
// the histogram with two draggable markers; the document window previews
// the table through the colour correction display tables. Token 50 plays it
// back. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kEqualizeToken = 50; // also the undo step's label
constexpr uint16_t kEqualizeTokenFlags = 2;
constexpr int32_t kEqualizeTokenLength = 18;
constexpr int32_t kEqualizeShortTokenLength = 16; // without the gamma width
constexpr int16_t kDialogEqualize = 67;
constexpr int16_t kEqualizeItemHistogram = 3;
constexpr int16_t kEqualizeItemGamma = 4;
constexpr int16_t kEqualizeItemBlackText = 5;
constexpr int16_t kEqualizeItemWhiteText = 6;
constexpr int16_t kEqualizeItemEntireImage = 7;
constexpr int16_t kEqualizeProgressTitle = 166; // string of list 1
constexpr int16_t kEqualizeCountingTitle = 167; // string of list 1
constexpr int16_t kEqualizeGammaLabel = 34;     // string of list 2
constexpr int16_t kEqualizeNoMemory = 11;       // message of list 1
constexpr int16_t kEqualizeGammaMaximum = 300;  // of the text form
constexpr int16_t kEqualizeWidthMinimum = 50;   // of the text form
constexpr int16_t kEqualizeWidthMaximum = 300;
constexpr OktFixed kEqualizeGammaMiddle = 0x8000;

// The module values, kept for the rest of the run.
struct EqualizeSettings {
    int16_t black_point = 0;   // the highest input level that maps to 0
    int16_t white_point = 255; // the lowest input level that maps to 255
    int16_t gamma = 0;         // the gamma slider's thumb position in pixels
    int16_t gamma_width = 178; // the gamma slider's track length in pixels
    OktFixed gamma_slider = kEqualizeGammaMiddle;
};
EqualizeSettings& equalize_settings();

// Whether the display tables stand for no change: the points at 0 and 255,
// the slider in the middle (the table OK applies may still move a level).
bool equalize_display_identity(const EqualizeSettings& settings);
// The table of the current settings.
void equalize_build_table(uint8_t table[256]);
// Counts the luminance (or a mask channel's values) of the frame's rows into
// `counts` and sets the automatic points; false, with the counts cleared
// and the points as they were, when no row can be had (message 11).
bool equalize_histogram(const EffectFrame& frame, uint32_t counts[256]);
// The black and white points of a histogram at its 1 % tails (the points
// given are kept where a tail never passes the threshold).
void equalize_points_from_counts(const uint32_t counts[256], int16_t* black, int16_t* white);
// Six characters of ink density in tenths of a percent: "  0.0%" ..
// "100.0%", as a counted text.
void format_tenths_percent(int32_t tenths, uint8_t* text);
// The gamma slider's value as a percentage with one decimal.
void equalize_gamma_format(OktFixed value, uint8_t* text, bool with_unit);
// Applies the table of the current settings to the front document's
// operation area (the whole picture on the canvas with `entire_image`);
// true when it ran to the end and the token was recorded.
bool equalize_apply(bool entire_image);
// Records token 50 with the current settings.
void equalize_record(bool entire_image);
// The command routine of "Equalize": the histogram, dialog 67, the run.
void equalize_dialog(uint8_t from_script);
// The script handler of "equalize".
uint8_t equalize_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
// Binds the routine "equalize_dialog".
void bind_equalize_commands();
