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

#include "media/impasto_settings.h"
#include "platform/okt_types.h"

struct DocumentRecord;

// The dialog and its string list.
constexpr int16_t kImpastoLightingDialogId = 299;
constexpr int16_t kImpastoLightingStringList = 299;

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

// ---- The dialog's model (no window needed)

// Where a light of unit direction (x, y, z) shows on the preview `area`
// (right and bottom exclusive): the centre for z >= 0.99999, else with
// a = acos(z), b = atan2(y, x), h = cos b sin(a/2), g = sin b sin(a/2): column
// left + round((h + 1)/2 (width - 1)), row top + round((1 - g)/2 (height - 1)).
// The sphere's centre is a light toward the viewer, its rim a light from
// behind.
OktPoint lighting_marker_center(const OktRect& area, float x, float y, float z);
// The unit direction of a light placed at `point` of the preview `area`, the
// inverse of lighting_marker_center: a point on or outside the sphere's disc
// is brought onto its rim.
void lighting_direction_from_point(const OktRect& area, OktPoint point, float direction[3]);
// The marker of one light: 11 x 11 pixels around lighting_marker_center (5
// left and up, 6 right and down, right and bottom exclusive) and the light's
// colour as 0x00RRGGBB (channels x 255, rounded, clamped to 0 .. 255).
LightMarker lighting_marker_for(const OktRect& area, const float direction[3], const float color[3]);
// The markers of the settings' lights on their preview rectangle, into
// `settings.lightMarkers` (nothing without the array).
void lighting_dialog_place_lights(ImpastoSettings* settings);
// The index of the light whose marker holds `point` (the last drawn wins),
// or -1.
int16_t lighting_marker_at(const LightMarker* markers, int16_t count, OktPoint point);

// The 16.16 value slider `item` (3 to 6 and 8 to 11) starts from: amount x
// 65536 / 100; shine, picture, reflection x 16; the selected light's
// brightness and concentration x 65536; the exposure x 65536; the preview
// brightness x 16. 0 for another item (and for 8 and 9 without lights).
OktFixed lighting_dialog_slider_start(const ImpastoSettings& settings, int16_t item);
// Stores slider `item`'s value into the settings: amount = value x 100
// rounded; shine, picture, reflection, preview brightness = value >> 4; the
// selected light's brightness = value / 65536 and concentration = value
// rounded to whole numbers (only with a light); the exposure = value / 65536.
// False for another item. The lighting is not prepared here.
bool lighting_dialog_apply_slider(ImpastoSettings* settings, int16_t item, OktFixed value);
// Adds a light of brightness 1.2, concentration 4, white, toward `point` of
// the preview, and selects it; false, with nothing added, when all 20 slots
// are taken.
bool lighting_dialog_add_light(ImpastoSettings* settings, OktPoint point);
// Removes the selected light when there are at least two (the later ones
// move down, the selection stays within the lights); false otherwise.
bool lighting_dialog_remove_light(ImpastoSettings* settings);
// Builds the light map again from the lights, ambient and exposure.
void lighting_dialog_prepare(ImpastoSettings* settings);

// ---- The dialog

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
