// effects/dye_concentration.h: Dye Concentration, the colours of the target
// made stronger or weaker as if the amount of dye in the paper changed:
// each colour byte's optical density (the blend tables) scaled by a
// concentration, the same for every pixel or varying between a minimum and
// a maximum with a modulation source (raster/strength_source.h). On the
// effect frame: dialog 18, undo step 17, token 17. The colour plane always
// changes. User-interface thread only.
#pragma once
#include <cstdint>

struct EffectFrame;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kDyeConcentrationToken = 17; // also the undo step's label
constexpr uint16_t kDyeConcentrationTokenFlags = 2;
constexpr int32_t kDyeConcentrationTokenLength = 34; // two extendeds and a word
constexpr int16_t kDialogDyeConcentration = 18;
constexpr int16_t kDyeItemMaximum = 4;
constexpr int16_t kDyeItemMinimum = 5;
constexpr int16_t kDyeItemUsingLabel = 6;
constexpr int16_t kDyeItemUsing = 7;
constexpr int16_t kDyeUsingMenu = 122;
constexpr int16_t kDyeProgressTitle = 45; // string of list 1
constexpr int16_t kDyeMaximumLabel = 60;  // string of list 2
constexpr int16_t kDyeMinimumLabel = 61;  // string of list 2
constexpr int16_t kDyeMaximumParam = 32;
constexpr int16_t kDyeMinimumParam = 33;
constexpr double kDyeMostConcentration = 8.0;

struct DyeSettings {
    double maximum = 1.0; // at modulation 255, and the uniform factor
    double minimum = 0.5; // at modulation 0
    int16_t using_source = 1;
};
DyeSettings& dye_settings();

// A concentration as a weight of 8192 to 1.0: trunc(c x 8191.875 + 0.5).
uint32_t dye_weight(double concentration);
// The weight of modulation value s between the two weights:
// (s x (kmax - kmin) + 127) / 255 + kmin, truncating toward zero.
uint32_t dye_modulated_weight(uint32_t s, uint32_t kmax, uint32_t kmin);
// The command routine of "Dye Concentration": dialog 18 from the menu
// (from_script 0), the settings as they are from a script (1). A source
// that names nothing (5, a channel beyond the list or one that holds no
// values) changes and records nothing.
void adjust_dye_concentration_dialog(uint8_t from_script);
// Dialog 18 over the frame's target; true for OK with the settings stored.
bool dye_concentration_dialog(const EffectFrame& frame);
// The frame's rows with the current settings into the open preview pane.
void dye_concentration_preview(const EffectFrame& frame);
// Records token 17 with the current settings.
void dye_concentration_record();
// The script handler of "adjust_dye_concentration".
uint8_t adjust_dye_concentration_command(ScriptOp operation, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
// Binds the routine of "Dye Concentration".
void bind_dye_concentration_commands();
