// color/brightness_contrast.h: the Brightness/Contrast command. One curve,
// driven by a brightness and a contrast value, fills the four colour
// correction tables (the same curve in each), shows live in the document
// window while dialog 2 is open, and is applied through the colour
// correction engine as one undoable step. The script command
// "brightness_contrast" (token 67) replays it.
//
// The two values are globals that keep their values between uses; the dialog
// and its sliders live only while it is open. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kBrightnessContrastToken = 67;
constexpr uint16_t kBrightnessContrastTokenFlags = 2;  // needs a picture
constexpr int32_t kBrightnessContrastTokenLength = 16; // header, two big-endian 16.16 values
constexpr int16_t kDialogBrightnessContrast = 2;
constexpr int16_t kBrightnessContrastUndoLabel = 67;
constexpr int16_t kBrightnessContrastNoMemory = 11; // message of string list 1
constexpr int16_t kBrightnessParamLabel = 71;       // parameter label list
constexpr int16_t kContrastParamLabel = 72;
// The meaningful range of both values, about +-1.386 (+-ln 4) in 16.16.
constexpr OktFixed kBrightnessContrastLimit = 90832;

// Dialog 2's items.
constexpr int16_t kBrightnessContrastOk = 1;
constexpr int16_t kBrightnessContrastCancel = 2;
constexpr int16_t kBrightnessContrastContrastItem = 3;   // contrast slider
constexpr int16_t kBrightnessContrastBrightnessItem = 4; // brightness slider
constexpr int16_t kBrightnessContrastReset = 5;

// The current values (16.16; 0 and 0 change nothing) and the derived
// exponents of the last table build: g = e^-brightness, k = e^contrast,
// gk = g x k (all 16.16).
struct BrightnessContrastState {
    OktFixed brightness = 0;
    OktFixed contrast = 0;
    OktFixed g = 0x10000;
    OktFixed k = 0x10000;
    OktFixed gk = 0x10000;
};
BrightnessContrastState& brightness_contrast_state();

// from_script 0 runs dialog 2 on the front document (the menus and the key
// reach it so); 1 applies *brightness and *contrast without a dialog (the
// script handler). Nothing happens without a front document. A cancelled run
// is undone at once and records nothing.
void brightness_contrast_dialog(uint8_t from_script, OktFixed* brightness, OktFixed* contrast);
// Recomputes g, k, gk and the four tables from the current values (the
// identity when both are 0), brings the operation area up to date and redraws
// the front picture when a document window is open. Also the sliders' change
// procedure.
void build_brightness_contrast_tables();
// The curve at x (16.16 in and out; x = 0x10000 is full level), using the
// exponents of the last build.
OktFixed brightness_contrast_level(OktFixed x);
// Brightness and contrast back to 0 (through the sliders while the dialog is
// open) and the tables rebuilt: the identity.
void reset_color_adjust_sliders();
// Records token 67 with the two values.
void record_brightness_contrast(OktFixed brightness, OktFixed contrast);
// The script handler of "brightness_contrast".
uint8_t brightness_contrast_command(ScriptOp operation, Session* session, ScriptToken* header,
                                    ScriptContext context, int16_t keyword_flag);
// Binds the routine "brightness_contrast_dialog".
void bind_brightness_contrast_commands();
