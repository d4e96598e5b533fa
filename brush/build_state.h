// brush/build_state.h: when the static dab is built, and the pictures that
// show it.
//
// Static dabs (dab types 0 to 3) are built once into masks at every size and
// angle step the variant asks for. A copy of the variant the current dab was
// built from (last_built_variant) tells whether the dab is stale: only the
// dab-shaping fields count. A cheap rebuild runs at once after a change; an
// expensive one waits for the Build command (state 18 "Built Brush" is
// enabled meanwhile) unless automatic building is on. A failed build leaves
// last_built_variant as it was, so the dab stays stale, and records nothing.
//
// Also here: the "build" script command (extended 16-bit id 33), the dab
// preview control and the brush outline image of document windows, and the
// resizing of the brush by dragging in a document. User-interface thread only.
#pragma once
#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "script/script_registry.h"

#include <cstdint>

struct BrushOutlineImage;
struct OktEventRecord;

// The extended 16-bit parameter id of the "build" command; its value is always 0.
constexpr int16_t kExtendedBuildBrush = 33;
// The state the Build button is bound to, and the dab preview control's.
constexpr int kStateBuiltBrush = 18;
constexpr int kStateBrushDabPreview = 22;
// The parameter id the interactive resize records the new radius under.
constexpr int16_t kExtendedMaxSize = 105;
// The dab preview control's fill colour and its tint toward black.
constexpr uint32_t kDabPreviewFill = 0xFFFFFF;
constexpr uint16_t kDabPreviewTint = 8960;
// The only request kind the dab preview draws for.
constexpr int16_t kDabPreviewDrawRequest = 2;
// The largest brush size, in picture pixels, an interactive resize sets.
constexpr double kLargestDraggedSize = 750.0;
// Modifier bits of a click in a document that start a resize (masked with
// the first, they must equal the second: command and option, no shift or control).
constexpr uint16_t kResizeModifierMask = 0x1B00;
constexpr uint16_t kResizeModifiers = 0x900;

// The auto-build preference (a byte of the general preferences): when set,
// an expensive rebuild runs at once instead of waiting for the Build command.
uint8_t& auto_build_brushes();

// The dab preview mode: false shows the built dab, true the dab shape
// computed from the parameters. Toggled by clicking the control.
extern bool dab_preview_shows_shape;

// Whether the static dab is stale: never for a dab type above 3 or the
// image hose stroke; otherwise when a dab-shaping field (min-radius-fraction,
// radius, radius-log, base-angle, delta-angle, min-angle, thinness, profile,
// dab-type, factor, rand-rad, speckle-scale, scale-size) differs from
// last_built_variant. Floats compare with ==, so a NaN is always stale.
bool brush_needs_rebuild();

// Whether a rebuild is cheap enough to run without asking: always for a
// single-pixel dab and the image hose stroke; otherwise not when the dab is
// built at several angles (delta-angle above 0) or is a captured dab with no
// captured dab loaded.
bool brush_can_build_now();

// Run after every change of a dab-shaping parameter: rebuilds a stale dab
// when that is cheap or auto-build is on, recording the "build" command when
// the build succeeds; otherwise enables the Build button. Returns 0, or the
// failed build's message number (the dab then stays stale).
int16_t brush_build_if_stale();

// The "Build Brush" command: builds the current dab; on success records the
// "build" command and disables the Build button.
void build_brush_cmd();

// The script handler of the keyword "build".
uint8_t script_build(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                     int16_t keyword_flag);

// Binds build_brush_cmd to its command row (start-up).
void bind_build_state_commands();

// The size and angle the dab pictures are drawn at: radius x the front
// view's zoom (16.16; 0.9 of that for the flat dab types 5, 14 and 19) and
// base-angle, both 16.16.
struct DabPictureSize {
    OktFixed size = 0;
    OktFixed angle = 0;
};
DabPictureSize dab_picture_size();

// Renders the dab mask at the front view's zoom into the image's pixel map,
// made or resized to the dab's preview size (white where the dab is not).
// Nothing without an image; the map is left as it was when memory runs out.
void render_cursor_dab_image(BrushOutlineImage* image);

// The dab preview control's drawing: the picture below with fill 0xFFFFFF
// and tint weight 8960.
void draw_dab_preview(PixelMapHandle map, int16_t request);
// Invalidates the brush outline image; for request 2 fills the map with
// `fill`, draws the dab shape (preview mode or a single-pixel dab) or the
// built dab at the view's zoom, then tints the map toward black by
// `tint_weight` (0: no tint).
void render_dab_preview_picture(PixelMapHandle map, int16_t request, uint32_t fill, uint16_t tint_weight);

// The click action of the dab preview control: flips the preview mode and
// redraws the control. Returns true.
bool toggle_dab_preview_mode();

// Invalidates the brush outline image and redraws the dab preview control
// (flag set: marks it for redrawing instead of drawing at once).
void refresh_dab_preview(bool flag);
// Clears the brush outline image's validity flag, so that the cursor renders
// it again before it next draws the outline.
void invalidate_brush_outline();

// Resizing the brush by dragging from a click in a document: a gray XOR
// circle follows the drag; on release the distance, in picture pixels and at
// most 750, becomes the brush size (its logarithm the size centre), the new
// radius is recorded under id 105 and a stale dab is rebuilt. A click
// without movement changes and records nothing.
void track_brush_resize(OktEventRecord* event);

// The size centre a drag of `distance` window pixels sets at the inverse
// zoom `inverse_zoom` (16.16): the natural logarithm of the size in picture
// pixels, capped at 750, as 16.16 rounded (0 for no size).
OktFixed dragged_size_centre(double distance, OktFixed inverse_zoom);
