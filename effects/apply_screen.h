// effects/apply_screen.h: Apply Screen, the target reduced to three colours:
// each pixel's luminance plus a modulation value (the paper grain, the
// image's luminance, the clone source's, or a channel;
// effects/screen_sources.h) above the first threshold takes colour 1, above
// the second colour 2, otherwise colour 3. On the effect frame: dialog 44
// with its preview, three colour swatches, two threshold sliders and the
// source pop-up (menu 123), undo step 15, token 15. The colour plane always
// changes; the transparency stays. User-interface thread only.
#pragma once
#include <cstdint>

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kApplyScreenToken = 15; // also the undo step's label
constexpr uint16_t kApplyScreenTokenFlags = 2;
constexpr int32_t kApplyScreenTokenLength = 46; // three colours, two extendeds, a word
constexpr int16_t kDialogApplyScreen = 44;
constexpr int16_t kScreenItemColor1 = 4; // 5 and 6 the other two swatches
constexpr int16_t kScreenItemThreshold1 = 7;
constexpr int16_t kScreenItemThreshold2 = 8;
constexpr int16_t kScreenItemUsingLabel = 9;
constexpr int16_t kScreenItemUsing = 10;
constexpr int16_t kScreenUsingMenu = 123;
constexpr int16_t kScreenProgressTitle = 112;  // string of list 1
constexpr int16_t kScreenColorPrompt = 385;    // string of list 1
constexpr int16_t kScreenThreshold1Label = 62; // strings of list 2
constexpr int16_t kScreenThreshold2Label = 63;
constexpr int16_t kScreenThreshold1Param = 34; // labels of list 24 (1 to 3 the colours)
constexpr int16_t kScreenThreshold2Param = 35;
constexpr double kScreenMostThreshold = 2.0;

struct ApplyScreenSettings {
    uint32_t color1 = 0xFFFFFF; // above threshold 1
    uint32_t color2 = 0x008000; // between the thresholds
    uint32_t color3 = 0x000000; // at or below threshold 2
    double threshold1 = 1.1;
    double threshold2 = 0.8;
    int16_t using_source = 1;
};
ApplyScreenSettings& apply_screen_settings();

// A threshold as a level of luminance plus modulation: trunc(255 x t + 0.5),
// the threshold held to 0..2.0.
int32_t screen_threshold_level(double threshold);
// The colour of a pixel: L = its rounded luminance
// (30 r + 59 g + 11 b + 50) / 100 plus `s`; colour 1 when L > t1, else
// colour 2 when L > t2, else colour 3; the top byte stays.
uint32_t screen_pixel(uint32_t pixel, uint32_t s, int32_t t1, int32_t t2, const ApplyScreenSettings& colors);

// The command routine of "Apply Screen": dialog 44 from the menu
// (from_script 0), the settings as they are from a script (1). A source
// that names nothing (4, or a channel that is missing or holds no values)
// changes and records nothing.
void apply_screen(uint8_t from_script);
// Dialog 44 over the frame's target; true for OK with the settings stored.
bool apply_screen_dialog(const EffectFrame& frame);
// The frame's rows with the current settings into the open preview pane.
void apply_screen_preview(const EffectFrame& frame);
// Token 15 of `s` into `session`, or into every open recording with none.
bool apply_screen_put(Session* session, const ApplyScreenSettings& s);
// Records token 15 with the current settings.
void apply_screen_record();
// The script handler of "apply_screen".
uint8_t apply_screen_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
// Binds the routine "apply_screen" (the menu's Apply Screen).
void bind_apply_screen_commands();
