// effects/pop_art.h: Pop Art Fill, the target turned into a two-colour
// halftone: a screen pattern ('FSPG' 1 of the program's resources, scaled
// and optionally inverted) repeated over the target is compared at every
// pixel with a source value (the image's luminance, the current gradation's,
// the clone source's, or a channel) through a contrast curve; dark results
// take colour 1, bright ones colour 2, the narrow band between a dithered
// mix of the two. On the effect frame: dialog 153 with its preview, the
// source pop-up (menu 525), the scale and contrast sliders, two colour
// swatches and the inversion, undo step 275, token 275. The colour plane
// always changes; the transparency stays. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/okt_types.h"

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kPopArtToken = 275; // also the undo step's label
constexpr uint16_t kPopArtTokenFlags = 2;
constexpr int32_t kPopArtTokenLength = 36;
constexpr int16_t kDialogPopArt = 153;
constexpr int16_t kPopArtItemUsingLabel = 4;
constexpr int16_t kPopArtItemUsing = 5;
constexpr int16_t kPopArtItemScale = 6;
constexpr int16_t kPopArtItemColor1 = 7;
constexpr int16_t kPopArtItemColor2 = 8;
constexpr int16_t kPopArtItemInverted = 9;
constexpr int16_t kPopArtItemContrast = 10;
constexpr int16_t kPopArtUsingMenu = 525;
constexpr int16_t kPopArtProgressTitle = 112; // string of list 1
constexpr int16_t kPopArtScaleLabel = 25;     // strings of list 2
constexpr int16_t kPopArtContrastLabel = 136;
constexpr int16_t kPopArtPromptList = 400; // its strings 86 and 87 prompt for the colours
constexpr int16_t kPopArtColor1Prompt = 86;
constexpr int16_t kPopArtScaleParam = 231; // labels of list 24
constexpr int16_t kPopArtColor1Param = 410;
constexpr int16_t kPopArtColor2Param = 178;
constexpr int16_t kPopArtInvertedParam = 319;
constexpr int16_t kPopArtContrastParam = 182;
constexpr int32_t kPopArtLeastScale = 0x4000; // 0.25 in 16.16
constexpr int32_t kPopArtMostScale = 0x20000; // 2.0
constexpr double kPopArtMostContrast = 4.0;
// The sources of the pop-up that are not channels (5 and on; 4 is its
// separator).
constexpr int16_t kPopArtImageLuminance = 1;
constexpr int16_t kPopArtGradation = 2;
constexpr int16_t kPopArtCloneSource = 3;

struct PopArtSettings {
    int16_t using_source = kPopArtImageLuminance;
    int32_t scale = 0x10000;    // of the pattern, 16.16
    uint32_t color1 = 0x000000; // of low results
    uint32_t color2 = 0xFFFFFF; // of high results
    uint8_t inverted = 0;       // the pattern inverted after loading
    double contrast = 3.0;
};
PopArtSettings& pop_art_settings();

// The pattern as the effect lays it: `rows` rows of `stride` bytes, each the
// pattern's row repeated from its start (stride = width + 240, at least 300).
struct ScreenPattern {
    int32_t width = 0, rows = 0;
    size_t stride = 0;
    std::unique_ptr<uint8_t[]> bytes;
};
// The pattern of the last load that succeeded (empty before the first).
const ScreenPattern& screen_pattern();
// Builds the pattern from 'FSPG' 1 of the program's resource file with the
// current scale and inversion. On failure an alert (15 no resource, 91 a
// pattern that is empty or does not fit its resource, 11 no memory) and
// false; the pattern before stays in use.
bool pop_art_load_pattern();
// The same from the resource bytes in `resource` (stored, the header
// big-endian), which it disposes of.
bool pop_art_install_pattern(OktHandle resource);
// `count` pattern bytes from (row mod rows, column mod width), both taken
// non-negative, wrapping at the width. Nothing without a pattern.
void pop_art_pattern_row(int32_t row, int32_t column, int32_t count, uint8_t* bytes);

// The curve of pattern byte k against source value j with c = the contrast
// squared in 16.16: ((((k x 68157) >> 16) + j - 245) x c >> 16) + 128 as a
// signed 16-bit value.
int16_t pop_art_level(uint32_t k, uint32_t j, int32_t c);
// c of a contrast: trunc(contrast^2 x 65536 + 0.5), the contrast held to
// 0..4.0.
int32_t pop_art_curve(double contrast);

// The command routine of "Pop Art Fill": dialog 153 from the menu
// (from_script 0), the settings as they are from a script (1). Without a
// pattern, or with a source that names nothing (4, or a channel that is
// missing or holds no values), nothing changes and nothing is recorded.
void pop_art_fill(uint8_t from_script);
// Dialog 153 over the frame's target; true for OK with the settings stored.
bool pop_art_dialog(const EffectFrame& frame);
// The gradation laid over the frame's rectangle for source 2.
void pop_art_place_gradation(const EffectFrame& frame);
// The frame's rows with the current settings into the open preview pane.
void pop_art_preview(const EffectFrame& frame);
// Token 275 of `s` into `session`, or into every open recording with none.
bool pop_art_put(Session* session, const PopArtSettings& s);
// Records token 275 with the current settings.
void pop_art_record();
// The script handler of "pop_art".
uint8_t pop_art_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);
// Binds the routine "pop_art_fill" (the menu's Pop Art Fill).
void bind_pop_art_commands();
