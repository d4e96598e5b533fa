// effects/variable_blur.h: Depth Of Field, a blur whose radius changes from
// pixel to pixel between a minimum and a maximum. A source chooses the radius:
// where it is bright the radius is small, where it is dark it is large. Each
// of 256 radius levels has its own disc kernel (raster/blur_kernels.h), so a
// pixel costs one window and one weighted sum whatever its radius. Results go
// to a scratch grid first, so every window reads the unchanged picture. On
// the effect frame's scope and undo with a row loop of its own: dialog 400,
// undo step 257, token 257 ("variable_blur_concentration maximum ... minimum
// ... using ..."). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct BlurKernel;
struct EffectFrame;
struct FloaterRecord;
struct MaskRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kVariableBlurToken = 257; // also the undo step's label
constexpr uint16_t kVariableBlurTokenFlags = 2;
constexpr int32_t kVariableBlurTokenLength = 18;
constexpr int16_t kDialogVariableBlur = 400;
constexpr int16_t kVariableBlurItemMaximum = 4;
constexpr int16_t kVariableBlurItemMinimum = 5;
constexpr int16_t kVariableBlurItemUsingLabel = 6;
constexpr int16_t kVariableBlurItemUsing = 7;
constexpr int16_t kVariableBlurUsingMenu = 122;
constexpr int16_t kVariableBlurStrings = 400; // 1 maximum, 2 minimum, 3 the progress title
constexpr int16_t kVariableBlurMaximumParam = 385;
constexpr int16_t kVariableBlurMinimumParam = 386;
constexpr int16_t kVariableBlurLevels = 256;
// The radii a run takes, in pixels; the slider's top starts at the largest.
constexpr double kVariableBlurLeastRadius = 1.0;
constexpr double kVariableBlurMostRadius = 100.0;
// The slider's top is lowered until the kernels fit, but not below this.
constexpr double kVariableBlurTopFloor = 20.0;
// Using values: 1 none, 2 paper grain, 3 luminance, 4 the clone source's
// luminance, 5 the pop-up's separator, 6 and on the document's channels
// after the list's first entry.
constexpr int16_t kVariableBlurUsingNone = 1;
constexpr int16_t kVariableBlurUsingGrain = 2;
constexpr int16_t kVariableBlurUsingLuminance = 3;
constexpr int16_t kVariableBlurUsingClone = 4;
constexpr int16_t kVariableBlurUsingSeparator = 5;
constexpr int16_t kVariableBlurTextMostUsing = 8;

struct VariableBlurSettings {
    double maximum = 10.0; // pixels, the radius where the source is 0 (almost)
    double minimum = 1.0;  // pixels, the radius where the source is 255
    int16_t using_source = kVariableBlurUsingLuminance;
};
VariableBlurSettings& variable_blur_settings();

// A radius in pixels as a run takes it: held to 1.0 .. 100.0 (anything not
// finite as 1.0), then 16.16 as trunc(65536 x value + 0.5).
int32_t variable_blur_fixed_radius(double pixels);
// The 16.16 radius of level i (0 .. 255) between the 16.16 radii low and
// high: low + (((high - low) x i + 128) >> 8).
int32_t variable_blur_level_radius(int32_t low, int32_t high, int32_t level);
// The bytes a run over a rectangle of `width` pixels needs for the 16.16
// radii: 9 width + 4 x the sum of the 256 window areas + 4 x the largest.
int64_t variable_blur_memory_need(const OktRect& rect, int32_t low, int32_t high);
// The slider's top for a rectangle: 100.0, lowered by factors of 0.9 while
// the need from 1.0 to it is at least `spare` - 100000 and it is above 20.0.
int32_t variable_blur_slider_top(const OktRect& rect, int64_t spare);

// Row `y` of a mask channel's 8-bit plane from column `x` into `bytes`, with
// the picture's edge rule (wrapped with its edge mode on, clamped otherwise).
void variable_blur_get_mask_row(FloaterRecord* picture, MaskRecord* mask, int32_t y, int32_t x, int32_t count,
                                uint8_t* bytes);

// Runs the blur over `rect` of the frame's target with the current settings.
// `inner` is the area before it was grown (the grown margin reads as
// transparent copies of its edge). With `preview` the rows go to the open
// preview pane and nothing changes. False when memory runs out (message 11),
// the source gives no values, or the user cancels; the picture is then as
// it was (the rows go to a scratch grid and are copied in at the end).
bool variable_blur_apply(const EffectFrame& frame, const OktRect& rect, const OktRect& inner, bool preview);
// The command routine of "Depth Of Field": dialog 400 from the menu
// (from_script 0), the settings as they are from a script (1).
void depth_of_field(uint8_t from_script);
// Dialog 400 over the frame's target; true for OK with the settings stored,
// false with them as they were.
bool variable_blur_dialog(const EffectFrame& frame);
// Records token 257 with the current settings.
void variable_blur_record();
// The script handler of "variable_blur_concentration".
uint8_t variable_blur_concentration_command(ScriptOp operation, Session* session, ScriptToken* header,
                                            ScriptContext context, int16_t keyword_flag);
// Binds the routine "depth_of_field".
void bind_variable_blur_commands();
