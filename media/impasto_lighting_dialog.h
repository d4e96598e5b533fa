// media/impasto_lighting_dialog.h: the "Impasto Lighting" dialog, where the
// user edits the lights, weights and exposure of the front picture's impasto
// relief on a lit preview sphere.
//
// The dialog (299 of the localized resources, labels from string list 299)
// works directly on the picture's ImpastoSettings: its sliders set amount,
// shine, picture, reflection, the selected light's brightness and
// concentration, the exposure and the preview brightness; markers on the
// preview sphere show the lights' directions and are dragged to move a light
// or clicked beside to add one; a swatch opens the colour picker for the
// selected light. Changes show at once in the picture. OK records the
// settings as an `impasto_lighting` token (and `impasto_toggle` when the
// visible flag changed); Cancel puts back the settings and the visible flag
// as they were when the dialog opened, keeping the dialog's own fields of the
// record (those of the copy point at what the dialog has freed). Either way
// the picture's liquid-ink layers are rendered again, since they are lit by
// the same settings.
//
// User-interface thread only; one dialog at a time.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct ImpastoSettings;

// The dialog and its string list.
constexpr int16_t kImpastoLightingDialogId = 299;
constexpr int16_t kImpastoLightingStringList = 299;
// The menu command that opens it.
constexpr int16_t kImpastoLightingCommand = 159;

// Items of dialog 299.
constexpr int16_t kLightingItemOk = 1;
constexpr int16_t kLightingItemCancel = 2;
constexpr int16_t kLightingItemAmount = 3;        // 0 .. 2.0: amount = value x 100 (percent)
constexpr int16_t kLightingItemShine = 4;         // 0 .. 1.0: shine = value >> 4
constexpr int16_t kLightingItemPicture = 5;       // 0 .. 1.0: picture = value >> 4
constexpr int16_t kLightingItemReflection = 6;    // 0 .. 1.0: reflection = value >> 4
constexpr int16_t kLightingItemPreview = 7;       // the sphere with the light markers
constexpr int16_t kLightingItemBrightness = 8;    // 0 .. 2.0: the selected light's brightness
constexpr int16_t kLightingItemConcentration = 9; // 0 .. 7.0 by 1.0
constexpr int16_t kLightingItemExposure = 10;     // 0 .. 2.0
constexpr int16_t kLightingItemDisplay = 11;      // 0 .. 1.0: preview brightness (display only)
constexpr int16_t kLightingItemColor = 12;        // the selected light's colour swatch
constexpr int16_t kLightingItemShowLights = 13;   // check box: markers shown
constexpr int16_t kLightingItemVisible = 14;      // check box: the picture shows its relief

// A light's marker on the preview sphere: 11 x 11 pixels around its centre
// (5 left and up, 6 right and down, right and bottom exclusive) and the
// light's colour as 0x00RRGGBB.
struct ImpastoLightMarker {
    OktRect rect;
    uint32_t color = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(ImpastoLightMarker) == 16);

// Where a light of unit direction (x, y, z) shows on the preview `area`
// (right and bottom exclusive): the centre for z >= 0.99999, else with
// a = acos(z), b = atan2(y, x), h = cos b sin(a/2), g = sin b sin(a/2): column
// left + round((h + 1)/2 (width - 1)), row top + round((1 - g)/2 (height - 1)).
OktPoint lighting_marker_center(const OktRect& area, float x, float y, float z);
// The unit direction of a light placed at `point` of the preview `area`: a
// point outside the sphere's disc gives a light in the picture's plane (z 0).
void lighting_direction_from_point(const OktRect& area, OktPoint point, float direction[3]);
// The marker of one light: its rectangle around lighting_marker_center and
// its colour (channels x 255, rounded, clamped to 0 .. 255).
ImpastoLightMarker lighting_marker_for(const OktRect& area, const float direction[3], const float color[3]);
// The index of the light whose marker holds `point` (the last drawn wins),
// or -1.
int16_t lighting_marker_at(const ImpastoLightMarker* markers, int16_t count, OktPoint point);

// Opens the dialog on the front picture's settings (after impasto_ensure
// gave the picture settings) and runs it until OK or Cancel. False when it
// could not open (no front picture, no settings, out of memory: alert 11),
// or it was cancelled.
bool impasto_lighting_dialog(ImpastoSettings* settings);
// The open dialog's picture, or null.
DocumentRecord* impasto_lighting_dialog_document();
// Ends the open dialog as by Cancel when it edits `document`'s settings:
// the picture's closing calls it before the settings are released.
void impasto_lighting_dialog_end_for(DocumentRecord* document);

// Binds the routine of command 159 ("impasto_lighting_dialog").
void bind_impasto_lighting_dialog_commands();
